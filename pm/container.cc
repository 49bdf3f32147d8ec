// Containers in details view: columns described by FIELDINFO, records allocated by the container
// and owned by it while inserted. Enter on the cursored record reports CN_ENTER.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/internal.h"
#include "pm/pm.h"

namespace pm::internal {
namespace {

// All FIELDINFO and RECORDCORE blocks allocated through this container are listed in
// allocatedFields and allocatedRecords whether inserted or not; columns and records hold only the
// inserted ones, in display order. Insertion checks membership, so every inserted pointer is also
// an allocated one.
struct ContainerState : ControlState {
  std::set<FIELDINFO*> allocatedFields;
  std::vector<FIELDINFO*> columns;
  std::map<RECORDCORE*, size_t> allocatedRecords;  // with its size in bytes
  std::vector<RECORDCORE*> records;                // inserted, in order
  CNRINFO info{};

  // Frees each block still allocated, inserted or not; callers must not keep using record or field
  // pointers after the window goes.
  ~ContainerState() override {
    for (auto& [r, size] : allocatedRecords) std::free(r);
    for (FIELDINFO* f : allocatedFields) std::free(f);
  }
};

// Pointers numerically at or below CMA_NEXT (0x100), null included, are taken as CMA_* order codes
// rather than records, so a search given one starts at the first record.
bool IsSentinel(const void* p) { return reinterpret_cast<uintptr_t>(p) <= CMA_NEXT; }

// Searches use the name, then the icon text, then the text; the result may be null.
const char* RecordName(const RECORDCORE* r) {
  if (r->pszName) return r->pszName;
  if (r->pszIcon) return r->pszIcon;
  return r->pszText;
}

void Invalidate(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, TRUE); }

// Follows preccNextRecord for up to cRecordsInsert records and stops early at a null link. Every
// record is checked before any is inserted, so one record not allocated here or already inserted
// rejects the whole call.
MRESULT InsertRecords(HWND hwnd, ContainerState* s, RECORDCORE* first, const RECORDINSERT* ri) {
  if (first == nullptr || ri == nullptr || ri->cRecordsInsert == 0) return 0;
  std::vector<RECORDCORE*> chain;
  RECORDCORE* r = first;
  for (ULONG i = 0; i < ri->cRecordsInsert && r != nullptr; ++i, r = r->preccNextRecord) {
    if (!s->allocatedRecords.count(r) ||
        std::find(s->records.begin(), s->records.end(), r) != s->records.end()) {
      SetError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    chain.push_back(r);
  }
  auto at = s->records.end();
  // CMA_FIRST inserts at the front and CMA_END at the back; anything else is taken as the record
  // to insert after, and one that is not inserted appends at the end.
  uintptr_t order = reinterpret_cast<uintptr_t>(ri->pRecordOrder);
  if (order == CMA_FIRST) {
    at = s->records.begin();
  } else if (order != CMA_END) {
    at = std::find(s->records.begin(), s->records.end(), ri->pRecordOrder);
    if (at != s->records.end()) ++at;
  }
  s->records.insert(at, chain.begin(), chain.end());
  if (ri->fInvalidateRecord) Invalidate(hwnd);
  // The result is the total number of inserted records, not the number just added.
  return static_cast<MRESULT>(s->records.size());
}

MRESULT RemoveRecords(HWND hwnd, ContainerState* s, RECORDCORE** list, USHORT count, USHORT flags) {
  std::vector<RECORDCORE*> gone;
  // A count of 0 or a null list means every inserted record.
  if (count == 0 || list == nullptr) {
    gone = s->records;  // every record
  } else {
    gone.assign(list, list + count);
  }
  // All records are checked first, so one unknown pointer returns -1 with nothing removed.
  for (RECORDCORE* r : gone) {
    auto it = std::find(s->records.begin(), s->records.end(), r);
    if (it == s->records.end()) {
      SetError(PMERR_INVALID_PARAMETER);
      return MRFROMLONG(-1);
    }
  }
  for (RECORDCORE* r : gone) {
    s->records.erase(std::find(s->records.begin(), s->records.end(), r));
    // Without CMA_FREE the record stays allocated and can be inserted again or freed with
    // CM_FREERECORD.
    if (flags & CMA_FREE) {
      s->allocatedRecords.erase(r);
      std::free(r);
    }
  }
  if (flags & CMA_INVALIDATE) Invalidate(hwnd);
  return static_cast<MRESULT>(s->records.size());
}

MRESULT Search(ContainerState* s, const SEARCHSTRING* ss, const RECORDCORE* after) {
  if (ss == nullptr || ss->pszSearch == nullptr) return 0;
  auto it = s->records.begin();
  // A real record starts the search after it; a record that is not inserted leaves it at end, so
  // nothing is found.
  if (!IsSentinel(after)) {
    it = std::find(s->records.begin(), s->records.end(), after);
    if (it != s->records.end()) ++it;
  }
  // With an empty search text and fsPrefix set, n is 0 and the first record that has a name
  // matches.
  size_t n = std::strlen(ss->pszSearch);
  for (; it != s->records.end(); ++it) {
    const char* name = RecordName(*it);
    if (name == nullptr) continue;
    bool match;
    if (ss->fsCaseSensitive) {
      match = ss->fsPrefix ? std::strncmp(name, ss->pszSearch, n) == 0
                           : std::strcmp(name, ss->pszSearch) == 0;
    } else {
      match = ss->fsPrefix ? strncasecmp(name, ss->pszSearch, n) == 0
                           : strcasecmp(name, ss->pszSearch) == 0;
    }
    if (match) return MRFROMP(*it);
  }
  return 0;
}

// A field of a record as the column describes it; false when the column's offset lies outside the
// record.
template <typename T>
bool ReadField(const ContainerState* s, const RECORDCORE* r, ULONG offset, T* out) {
  // The bound is the record's allocated size, extra bytes included. Example: a record allocated
  // with 8 extra bytes holds a 4-byte ULONG at offset sizeof(RECORDCORE)+4 but not at +6.
  auto it = s->allocatedRecords.find(const_cast<RECORDCORE*>(r));
  if (it == s->allocatedRecords.end() || offset + sizeof(T) > it->second) return false;
  std::memcpy(out, reinterpret_cast<const uint8_t*>(r) + offset, sizeof(T));
  return true;
}

// The container's view for displays: read here, on the container's thread, where the records may be
// read.
void Publish(HWND hwnd, const ContainerState* s) {
  // Builds a full snapshot of columns and records on each call; a column title is taken as text
  // only when the title is not flagged CFA_BITMAPORICON.
  ControlView view;
  view.containerAttr = s->info.flWindowAttr;
  view.iconCx = s->info.slBitmapOrIcon.cx;
  view.iconCy = s->info.slBitmapOrIcon.cy;
  for (const FIELDINFO* f : s->columns) {
    ContainerColumnView column;
    if (!(f->flTitle & CFA_BITMAPORICON) && f->pTitleData != nullptr)
      column.title = static_cast<const char*>(f->pTitleData);
    column.flData = f->flData;
    column.flTitle = f->flTitle;
    column.cxWidth = f->cxWidth;
    view.columns.push_back(std::move(column));
  }
  for (const RECORDCORE* r : s->records) {
    ContainerRecordView record;
    record.record = const_cast<RECORDCORE*>(r);
    record.attr = r->flRecordAttr;
    for (const FIELDINFO* f : s->columns) {
      std::string text;
      HPOINTER icon = 0;
      // Icon data is checked first, then ULONG, then string; any other data type, or a failed
      // read, gives empty text and icon 0. One text and one icon are pushed per column, so the
      // indexes line up with columns.
      if (f->flData & CFA_BITMAPORICON) {
        ReadField(s, r, f->offStruct, &icon);
      } else if (f->flData & CFA_ULONG) {
        ULONG value;
        if (ReadField(s, r, f->offStruct, &value)) text = std::to_string(value);
      } else if (f->flData & CFA_STRING) {
        const char* p = nullptr;
        // A string column holds a pointer inside the record; the text is copied here, while the
        // record is known to be valid.
        if (ReadField(s, r, f->offStruct, &p) && p != nullptr) text = p;
      }
      record.texts.push_back(std::move(text));
      record.icons.push_back(icon);
    }
    view.records.push_back(std::move(record));
  }
  PublishView(hwnd, std::move(view));
}

MRESULT Handle(HWND hwnd, ContainerState* s, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case CM_ALLOCDETAILFIELDINFO: {
      ULONG n = SHORT1FROMMP(mp1);
      FIELDINFO* first = nullptr;
      // Each new field is put in front of the chain, so the returned first is the last one
      // allocated; n of 0 returns null.
      for (ULONG i = 0; i < n; ++i) {
        auto* f = static_cast<FIELDINFO*>(std::calloc(1, sizeof(FIELDINFO)));
        f->cb = sizeof(FIELDINFO);
        f->pNextFieldInfo = first;
        first = f;
        s->allocatedFields.insert(f);
      }
      return MRFROMP(first);
    }
    case CM_INSERTDETAILFIELDINFO: {
      auto* f = static_cast<FIELDINFO*>(PVOIDFROMMP(mp1));
      const auto* fi = static_cast<const FIELDINFOINSERT*>(PVOIDFROMMP(mp2));
      if (f == nullptr || fi == nullptr) return 0;
      std::vector<FIELDINFO*> chain;
      // As with records: the chain is walked up to the count, and a field not allocated here
      // rejects the call before anything is inserted.
      for (ULONG i = 0; i < fi->cFieldInfoInsert && f != nullptr; ++i, f = f->pNextFieldInfo) {
        if (!s->allocatedFields.count(f)) return 0;
        chain.push_back(f);
      }
      auto at = s->columns.end();
      // Same order rules as records: CMA_FIRST, CMA_END, or after a given field, with an unknown
      // field appending.
      uintptr_t order = reinterpret_cast<uintptr_t>(fi->pFieldInfoOrder);
      if (order == CMA_FIRST) {
        at = s->columns.begin();
      } else if (order != CMA_END) {
        at = std::find(s->columns.begin(), s->columns.end(), fi->pFieldInfoOrder);
        if (at != s->columns.end()) ++at;
      }
      s->columns.insert(at, chain.begin(), chain.end());
      if (fi->fInvalidateFieldInfo) Invalidate(hwnd);
      return static_cast<MRESULT>(s->columns.size());
    }
    case CM_QUERYDETAILFIELDINFO: {
      auto* after = static_cast<FIELDINFO*>(PVOIDFROMMP(mp1));
      // CMA_FIRST returns the first column; otherwise the column after the given one, or 0 when it
      // is the last or not inserted.
      if (SHORT1FROMMP(mp2) == CMA_FIRST)
        return s->columns.empty() ? 0 : MRFROMP(s->columns.front());
      auto it = std::find(s->columns.begin(), s->columns.end(), after);
      if (it == s->columns.end() || ++it == s->columns.end()) return 0;
      return MRFROMP(*it);
    }
    case CM_SETCNRINFO: {
      const auto* in = static_cast<const CNRINFO*>(PVOIDFROMMP(mp1));
      // Only the fields flagged in mp2 are copied; cRecords and cFields are never stored, since a
      // query computes them from the lists.
      ULONG flags = static_cast<ULONG>(mp2);
      if (in == nullptr) return FALSE;
      if (flags & CMA_PFIELDINFOLAST) s->info.pFieldInfoLast = in->pFieldInfoLast;
      if (flags & CMA_PFIELDINFOOBJECT) s->info.pFieldInfoObject = in->pFieldInfoObject;
      if (flags & CMA_CNRTITLE) s->info.pszCnrTitle = in->pszCnrTitle;
      if (flags & CMA_FLWINDOWATTR) s->info.flWindowAttr = in->flWindowAttr;
      if (flags & CMA_PTLORIGIN) s->info.ptlOrigin = in->ptlOrigin;
      if (flags & CMA_DELTA) s->info.cDelta = in->cDelta;
      if (flags & CMA_SLBITMAPORICON) s->info.slBitmapOrIcon = in->slBitmapOrIcon;
      if (flags & CMA_LINESPACING) s->info.cyLineSpacing = in->cyLineSpacing;
      if (flags & CMA_XVERTSPLITBAR) s->info.xVertSplitbar = in->xVertSplitbar;
      Invalidate(hwnd);
      return TRUE;
    }
    case CM_QUERYCNRINFO: {
      auto* out = static_cast<CNRINFO*>(PVOIDFROMMP(mp1));
      // Copies the smaller of the caller's size and sizeof(CNRINFO) and returns the bytes copied.
      size_t size = std::min<size_t>(SHORT1FROMMP(mp2), sizeof(CNRINFO));
      if (out == nullptr) return 0;
      CNRINFO copy = s->info;
      copy.cRecords = static_cast<ULONG>(s->records.size());
      copy.cFields = static_cast<ULONG>(s->columns.size());
      std::memcpy(out, &copy, size);
      return size;
    }
    case CM_ALLOCRECORD: {
      // The extra byte count is the full mp1; the record count is the low word of mp2. cb is the
      // bare structure size, but the size stored with each record includes the extra bytes, which
      // ReadField relies on.
      ULONG extra = static_cast<ULONG>(mp1);
      ULONG n = SHORT1FROMMP(mp2);
      RECORDCORE* first = nullptr;
      for (ULONG i = 0; i < n; ++i) {
        auto* r = static_cast<RECORDCORE*>(std::calloc(1, sizeof(RECORDCORE) + extra));
        r->cb = sizeof(RECORDCORE);
        r->preccNextRecord = first;
        first = r;
        s->allocatedRecords[r] = sizeof(RECORDCORE) + extra;
      }
      return MRFROMP(first);
    }
    case CM_FREERECORD: {
      auto** list = static_cast<RECORDCORE**>(PVOIDFROMMP(mp1));
      USHORT n = SHORT1FROMMP(mp2);
      // Records earlier in the list are already freed when an inserted one stops the loop with
      // FALSE; pointers not allocated here are skipped without error.
      for (USHORT i = 0; list && i < n; ++i) {
        if (std::find(s->records.begin(), s->records.end(), list[i]) != s->records.end())
          return FALSE;
        if (s->allocatedRecords.erase(list[i])) std::free(list[i]);
      }
      return TRUE;
    }
    case CM_INSERTRECORD:
      return InsertRecords(hwnd, s, static_cast<RECORDCORE*>(PVOIDFROMMP(mp1)),
                           static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2)));
    case CM_REMOVERECORD:
      return RemoveRecords(hwnd, s, static_cast<RECORDCORE**>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2),
                           SHORT2FROMMP(mp2));
    case CM_QUERYRECORD: {
      auto* r = static_cast<RECORDCORE*>(PVOIDFROMMP(mp1));
      USHORT cmd = SHORT1FROMMP(mp2);
      // CMA_FIRST and CMA_LAST ignore mp1; CMA_NEXT and CMA_PREVIOUS need an inserted record; any
      // other command returns 0.
      if (s->records.empty()) return 0;
      if (cmd == CMA_FIRST) return MRFROMP(s->records.front());
      if (cmd == CMA_LAST) return MRFROMP(s->records.back());
      auto it = std::find(s->records.begin(), s->records.end(), r);
      if (it == s->records.end()) return 0;
      if (cmd == CMA_NEXT) return ++it == s->records.end() ? 0 : MRFROMP(*it);
      if (cmd == CMA_PREVIOUS) return it == s->records.begin() ? 0 : MRFROMP(*(it - 1));
      return 0;
    }
    case CM_SEARCHSTRING:
      return Search(s, static_cast<const SEARCHSTRING*>(PVOIDFROMMP(mp1)),
                    static_cast<const RECORDCORE*>(PVOIDFROMMP(mp2)));
    case CM_SETRECORDEMPHASIS: {
      auto* r = static_cast<RECORDCORE*>(PVOIDFROMMP(mp1));
      bool on = SHORT1FROMMP(mp2) != 0;
      ULONG attr = SHORT2FROMMP(mp2);
      if (std::find(s->records.begin(), s->records.end(), r) == s->records.end()) return FALSE;
      // One record carries the cursor, one the selection (single selection).
      for (RECORDCORE* other : s->records) {
        // Turning on CRA_CURSORED or CRA_SELECTED clears that bit from every other record; turning
        // off only affects this record.
        if (on && other != r) other->flRecordAttr &= ~(attr & (CRA_CURSORED | CRA_SELECTED));
      }
      r->flRecordAttr = on ? (r->flRecordAttr | attr) : (r->flRecordAttr & ~attr);
      Invalidate(hwnd);
      return TRUE;
    }
    case CM_QUERYRECORDEMPHASIS: {
      auto* after = static_cast<RECORDCORE*>(PVOIDFROMMP(mp1));
      ULONG attr = SHORT1FROMMP(mp2);
      auto it = s->records.begin();
      if (!IsSentinel(after)) {
        it = std::find(s->records.begin(), s->records.end(), after);
        if (it != s->records.end()) ++it;
      }
      for (; it != s->records.end(); ++it) {
        // A record matches when it has any of the requested bits.
        if ((*it)->flRecordAttr & attr) return MRFROMP(*it);
      }
      return 0;
    }
    case WM_CHAR: {
      USHORT vk = SHORT2FROMMP(mp2);
      if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && (vk == VK_ENTER || vk == VK_NEWLINE)) {
        RECORDCORE* cursored = nullptr;
        // Takes the last record with the cursor bit, null when none has it.
        for (RECORDCORE* r : s->records) {
          if (r->flRecordAttr & CRA_CURSORED) cursored = r;
        }
        NOTIFYRECORDENTER n{hwnd, TRUE, cursored};
        // n is a local, so the pointer passed stays valid only during this call.
        NotifyOwner(hwnd, CN_ENTER, MPFROMP(&n));
        return TRUE;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

MRESULT ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    auto state = std::make_unique<ContainerState>();
    // cb is set once here so that CM_QUERYCNRINFO reports the structure size.
    state->info.cb = sizeof(CNRINFO);
    SetControl(hwnd, std::move(state));
    return 0;
  }
  ContainerState* s = Control<ContainerState>(hwnd);
  if (s == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // The view is republished only for messages that can change what is shown, even when the message
  // failed. CM_FREERECORD cannot touch inserted records, so it needs none.
  MRESULT result = Handle(hwnd, s, msg, mp1, mp2);
  switch (msg) {
    case CM_INSERTDETAILFIELDINFO:
    case CM_SETCNRINFO:
    case CM_INSERTRECORD:
    case CM_REMOVERECORD:
    case CM_SETRECORDEMPHASIS:
      Publish(hwnd, s);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace pm::internal
