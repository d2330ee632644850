#include <string>
#include <core/text.h>
#include "sub/detail.h"
#include "reader.h"
