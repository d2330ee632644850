#include "../parsers/reader.h"
