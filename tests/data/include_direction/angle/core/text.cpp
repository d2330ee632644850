#include <parsers/reader.h>
