// The eight filter pick lists: every value a loaded message offers for a
// filter, collected for the life of the program and never emptied.
#pragma once

#include <array>

#include "core/string_list.h"
#include "core/text_spill.h"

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

  // Every list to `spill`, each emptied; RefillFrom makes them again.
  void SpillTo(TextSpill& spill) {
    for (StringList* list : All())
      list->SpillTo(spill);
  }
  void RefillFrom(TextSpill& spill) {
    for (StringList* list : All())
      list->RefillFrom(spill);
  }

private:
  std::array<StringList*, 8> All() {
    return {&msgDeviceIpList,    &msgCallRefList, &msgFromTagList, &msgTcpHandleList,
            &msgMessageNameList, &msgNodeIdList,  &msgCallIdList,  &msgSessionIdList};
  }
};

// Adds what a later file's own lists collected, in their order: the same
// lists as feeding that file's messages here would give. The later lists'
// texts are taken.
inline void AddPickLists(PickLists& to, PickLists&& later) {
  auto add = [](StringList& into, StringList& from) { into.TakeAll(std::move(from)); };
  add(to.msgDeviceIpList, later.msgDeviceIpList);
  add(to.msgCallRefList, later.msgCallRefList);
  add(to.msgFromTagList, later.msgFromTagList);
  add(to.msgTcpHandleList, later.msgTcpHandleList);
  add(to.msgMessageNameList, later.msgMessageNameList);
  add(to.msgNodeIdList, later.msgNodeIdList);
  add(to.msgCallIdList, later.msgCallIdList);
  add(to.msgSessionIdList, later.msgSessionIdList);
}

} // namespace sorvane
