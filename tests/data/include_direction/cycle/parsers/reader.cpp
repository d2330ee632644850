#include "sub/detail.h"
