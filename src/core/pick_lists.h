// The eight filter pick lists: every value a loaded message offers for a
// filter, collected for the life of the program and never emptied.
#pragma once

#include "core/string_list.h"

namespace sorvane {

struct PickLists {
  StringList msgDeviceIpList;
  StringList msgCallRefList;
  StringList msgFromTagList;
  StringList msgTcpHandleList;
  StringList msgMessageNameList;
  StringList msgNodeIdList;
  StringList msgCallIdList;
  StringList msgSessionIdList;
};

} // namespace sorvane
