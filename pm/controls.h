// Controls of the window-system layer: styles, messages, notification codes and structures of push
// buttons, radio buttons and check boxes, statics, entry fields, multi-line edit controls, sliders,
// drop-down combo boxes and containers in details view.
//
// Controls tell their owner (the dialog) about the user's actions: push buttons post WM_COMMAND
// (id, CMDSRC_PUSHBUTTON); the other controls send WM_CONTROL with their id in the low and the
// notification code in the high word of mp1.
#ifndef QUARIX_PM_CONTROLS_H_
#define QUARIX_PM_CONTROLS_H_

#include <cstdint>

#include "pm/pm.h"

namespace pm {

// ---- Buttons -----------------------------------------------------------------------------------
inline constexpr ULONG BS_PUSHBUTTON = 0;
inline constexpr ULONG BS_CHECKBOX = 1;
inline constexpr ULONG BS_AUTOCHECKBOX = 2;
inline constexpr ULONG BS_RADIOBUTTON = 3;
inline constexpr ULONG BS_AUTORADIOBUTTON = 4;
inline constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BM_CLICK = 0x0120;  // as if the user clicked it
inline constexpr ULONG BM_QUERYCHECKINDEX = 0x0121;
inline constexpr ULONG BM_QUERYHILITE = 0x0122;
inline constexpr ULONG BM_SETHILITE = 0x0123;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;  // 1 when checked
inline constexpr ULONG BM_SETCHECK = 0x0125;    // mp1: 0 or 1; returns the old state
inline constexpr ULONG BM_SETDEFAULT = 0x0126;
inline constexpr USHORT BN_CLICKED = 1;

// ---- Statics -----------------------------------------------------------------------------------
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;
inline constexpr ULONG SS_FGNDFRAME = 0x000A;
inline constexpr ULONG SS_PRIMARYSTYLES = 0x000F;
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG SM_SETHANDLE = 0x0100;
inline constexpr ULONG SM_QUERYHANDLE = 0x0101;  // the bitmap or pointer shown

// ---- Entry field -------------------------------------------------------------------------------
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_READONLY = 0x0040;
inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;  // mp1: limit
inline constexpr ULONG EM_SETREADONLY = 0x014B;
inline constexpr ULONG EM_QUERYREADONLY = 0x014C;
inline constexpr ULONG EM_QUERYTEXTLIMIT = 0x0150;
inline constexpr USHORT EN_SETFOCUS = 1;
inline constexpr USHORT EN_KILLFOCUS = 2;
inline constexpr USHORT EN_CHANGE = 4;
// Control data of an entry field.
struct ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
};
// The limit of an entry field created without control data.
inline constexpr LONG kDefaultEntryFieldLimit = 32;

// Presentation parameters.
inline constexpr ULONG PP_FONTNAMESIZE = 15;
struct PARAM {
  ULONG id;
  ULONG cb;       // bytes of ab
  uint8_t ab[1];  // value, cb bytes
};
struct PRESPARAMS {
  ULONG cb;  // bytes of all aparam entries
  PARAM aparam[1];
};

// ---- Multi-line edit control -------------------------------------------------------------------
inline constexpr ULONG MLS_WORDWRAP = 0x0001;
inline constexpr ULONG MLS_BORDER = 0x0002;
inline constexpr ULONG MLS_VSCROLL = 0x0004;
inline constexpr ULONG MLS_HSCROLL = 0x0008;
inline constexpr ULONG MLS_READONLY = 0x0010;
inline constexpr ULONG MLS_IGNORETAB = 0x0020;
using IPT = LONG;  // insertion point: offset in the text, -1 the end
inline constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;
inline constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01B3;
inline constexpr ULONG MLM_SETREADONLY = 0x01B8;
inline constexpr ULONG MLM_QUERYREADONLY = 0x01B9;
inline constexpr ULONG MLM_SETWRAP = 0x01BC;
inline constexpr ULONG MLM_QUERYWRAP = 0x01BD;
// mp1: buffer, mp2: its size in bytes. Later imports read from it.
inline constexpr ULONG MLM_SETIMPORTEXPORT = 0x01C0;
// mp1: IPT* insertion point (-1: the end), advanced past the text; mp2: bytes to import. Returns
// the bytes imported.
inline constexpr ULONG MLM_IMPORT = 0x01C3;

// ---- Slider ------------------------------------------------------------------------------------
inline constexpr ULONG SLS_HORIZONTAL = 0x0000;
inline constexpr ULONG SLS_READONLY = 0x0080;
inline constexpr ULONG SLS_RIBBONSTRIP = 0x0100;
inline constexpr USHORT SMA_SLIDERARMPOSITION = 0x0001;
inline constexpr USHORT SMA_SHAFTDIMENSIONS = 0x0000;
inline constexpr USHORT SMA_RANGEVALUE = 0x0000;
inline constexpr USHORT SMA_INCREMENTVALUE = 0x0001;
// mp1: (SMA_SLIDERARMPOSITION, SMA_RANGEVALUE | SMA_INCREMENTVALUE). With SMA_RANGEVALUE the result
// carries the arm position in pixels (low word) and the shaft length in pixels (high word); with
// SMA_INCREMENTVALUE the increment of the arm.
inline constexpr ULONG SLM_QUERYSLIDERINFO = 0x0374;
// mp1 as above; mp2: the new arm position (pixels or increment).
inline constexpr ULONG SLM_SETSLIDERINFO = 0x0375;
// Control data of a slider.
struct SLDCDATA {
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
};
// Pixels a slider keeps at either end of its shaft.
inline constexpr LONG kSliderShaftMargin = 6;

// ---- List and combo box ------------------------------------------------------------------------
inline constexpr ULONG CBS_SIMPLE = 0x0001;
inline constexpr ULONG CBS_DROPDOWN = 0x0002;
inline constexpr ULONG CBS_DROPDOWNLIST = 0x0004;
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_SORTASCENDING = -2;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;  // mp1: index or LIT_*, mp2: text
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_SELECTITEM = 0x0164;      // mp1: index, mp2: TRUE select
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;  // mp1: LIT_FIRST; returns index or LIT_NONE
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;   // mp1: (index, size), mp2: buffer
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0169;
inline constexpr ULONG LM_DELETEALL = 0x016E;
inline constexpr USHORT CBN_EFCHANGE = 1;  // the entry part's text changed
inline constexpr USHORT CBN_LBSELECT = 2;  // an item of the list was selected

// ---- Container ---------------------------------------------------------------------------------
inline constexpr ULONG CCS_EXTENDSEL = 0x0001;
inline constexpr ULONG CCS_MULTIPLESEL = 0x0002;
inline constexpr ULONG CCS_SINGLESEL = 0x0004;
inline constexpr ULONG CCS_AUTOPOSITION = 0x0008;
inline constexpr ULONG CCS_READONLY = 0x0040;

inline constexpr ULONG CV_TEXT = 0x00000001;
inline constexpr ULONG CV_NAME = 0x00000002;
inline constexpr ULONG CV_ICON = 0x00000004;
inline constexpr ULONG CV_DETAIL = 0x00000008;
inline constexpr ULONG CV_FLOW = 0x00000010;
inline constexpr ULONG CV_MINI = 0x00000020;
inline constexpr ULONG CV_TREE = 0x00000040;
inline constexpr ULONG CA_DETAILSVIEWTITLES = 0x00000400;

// Field attributes.
inline constexpr ULONG CFA_LEFT = 0x00000001;
inline constexpr ULONG CFA_RIGHT = 0x00000002;
inline constexpr ULONG CFA_CENTER = 0x00000004;
inline constexpr ULONG CFA_TOP = 0x00000008;
inline constexpr ULONG CFA_VCENTER = 0x00000010;
inline constexpr ULONG CFA_BOTTOM = 0x00000020;
inline constexpr ULONG CFA_INVISIBLE = 0x00000040;
inline constexpr ULONG CFA_BITMAPORICON = 0x00000100;
inline constexpr ULONG CFA_SEPARATOR = 0x00000200;
inline constexpr ULONG CFA_HORZSEPARATOR = 0x00000400;
inline constexpr ULONG CFA_STRING = 0x00000800;
inline constexpr ULONG CFA_OWNER = 0x00001000;
inline constexpr ULONG CFA_DATE = 0x00002000;
inline constexpr ULONG CFA_TIME = 0x00004000;
inline constexpr ULONG CFA_FIREADONLY = 0x00008000;
inline constexpr ULONG CFA_FITITLEREADONLY = 0x00010000;
inline constexpr ULONG CFA_ULONG = 0x00020000;

// Record attributes and emphasis.
inline constexpr ULONG CRA_SELECTED = 0x00000001;
inline constexpr ULONG CRA_CURSORED = 0x00000004;

// Orders and flags.
inline constexpr uintptr_t CMA_FIRST = 0x0010;
inline constexpr uintptr_t CMA_LAST = 0x0020;
inline constexpr uintptr_t CMA_END = 0x0040;
inline constexpr uintptr_t CMA_PREVIOUS = 0x0080;
inline constexpr uintptr_t CMA_NEXT = 0x0100;
inline constexpr ULONG CMA_TOP = 0x0001;
inline constexpr ULONG CMA_BOTTOM = 0x0002;
inline constexpr USHORT CMA_FREE = 0x0001;
inline constexpr USHORT CMA_INVALIDATE = 0x0002;

// CM_SETCNRINFO flags.
inline constexpr ULONG CMA_PSORTRECORD = 0x0001;
inline constexpr ULONG CMA_PFIELDINFOLAST = 0x0002;
inline constexpr ULONG CMA_PFIELDINFOOBJECT = 0x0004;
inline constexpr ULONG CMA_CNRTITLE = 0x0008;
inline constexpr ULONG CMA_FLWINDOWATTR = 0x0010;
inline constexpr ULONG CMA_PTLORIGIN = 0x0020;
inline constexpr ULONG CMA_DELTA = 0x0040;
inline constexpr ULONG CMA_SLBITMAPORICON = 0x0080;
inline constexpr ULONG CMA_LINESPACING = 0x0400;
inline constexpr ULONG CMA_XVERTSPLITBAR = 0x2000;

struct RECORDCORE {
  ULONG cb;            // size of this structure
  ULONG flRecordAttr;  // CRA_*
  POINTL ptlIcon;
  RECORDCORE* preccNextRecord;  // next record of an allocated chain
  char* pszIcon;
  HPOINTER hptrIcon;
  HPOINTER hptrMiniIcon;
  HBITMAP hbmBitmap;
  HBITMAP hbmMiniBitmap;
  void* pTreeItemDesc;
  char* pszText;
  char* pszName;
  char* pszTree;
};
using PRECORDCORE = RECORDCORE*;

struct FIELDINFO {
  ULONG cb;
  ULONG flData;      // CFA_* of the column's data
  ULONG flTitle;     // CFA_* of the column's title
  void* pTitleData;  // the title text
  ULONG offStruct;   // offset of the column's data in the record
  void* pUserData;
  FIELDINFO* pNextFieldInfo;
  ULONG cxWidth;  // 0: as wide as the widest value
};
using PFIELDINFO = FIELDINFO*;

struct FIELDINFOINSERT {
  ULONG cb;
  // CMA_FIRST, CMA_END or the field to insert after.
  PFIELDINFO pFieldInfoOrder;
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
};

struct RECORDINSERT {
  ULONG cb;
  PRECORDCORE pRecordOrder;  // CMA_FIRST, CMA_END or the record to insert after
  PRECORDCORE pRecordParent;
  ULONG fInvalidateRecord;
  ULONG zOrder;  // CMA_TOP or CMA_BOTTOM
  ULONG cRecordsInsert;
};

struct CNRINFO {
  ULONG cb;
  void* pSortRecord;
  // The last column of the left pane of a split details view.
  PFIELDINFO pFieldInfoLast;
  PFIELDINFO pFieldInfoObject;
  char* pszCnrTitle;
  ULONG flWindowAttr;  // CV_* | CA_*
  POINTL ptlOrigin;
  ULONG cDelta;
  ULONG cRecords;
  SIZEL slBitmapOrIcon;
  LONG cyLineSpacing;
  ULONG cFields;
  LONG xVertSplitbar;
};

// Passed with CN_ENTER.
struct NOTIFYRECORDENTER {
  HWND hwndCnr;
  ULONG fKey;           // TRUE: Enter key, FALSE: double click
  PRECORDCORE pRecord;  // null when no record was under the cursor
};

struct SEARCHSTRING {
  ULONG cb;
  const char* pszSearch;
  ULONG fsPrefix;  // TRUE: the text begins with pszSearch; FALSE: equal
  ULONG fsCaseSensitive;
  ULONG usView;
};

// mp1: count of field descriptions; returns the first of a chain or null.
inline constexpr ULONG CM_ALLOCDETAILFIELDINFO = 0x0330;
// mp1: extra bytes per record, mp2: count; returns the first record of a chain or null.
inline constexpr ULONG CM_ALLOCRECORD = 0x0331;
inline constexpr ULONG CM_FREERECORD = 0x0336;             // mp1: PRECORDCORE*, mp2: count
inline constexpr ULONG CM_INSERTDETAILFIELDINFO = 0x033B;  // mp1: first, mp2: FIELDINFOINSERT*
inline constexpr ULONG CM_INSERTRECORD = 0x033C;           // mp1: first, mp2: RECORDINSERT*
inline constexpr ULONG CM_QUERYCNRINFO = 0x033D;           // mp1: CNRINFO*, mp2: its size
inline constexpr ULONG CM_QUERYRECORD = 0x0341;  // mp1: record, mp2: (CMA_FIRST/CMA_NEXT, 0)
inline constexpr ULONG CM_QUERYRECORDEMPHASIS = 0x0342;  // mp1: CMA_FIRST or record, mp2: CRA_*
inline constexpr ULONG CM_REMOVERECORD = 0x0349;  // mp1: PRECORDCORE* or null, mp2: (count, CMA_*)
inline constexpr ULONG CM_SEARCHSTRING = 0x034B;  // mp1: SEARCHSTRING*, mp2: CMA_FIRST or record
inline constexpr ULONG CM_SETCNRINFO = 0x034C;    // mp1: CNRINFO*, mp2: CMA_* flags
inline constexpr ULONG CM_SETRECORDEMPHASIS = 0x034E;     // mp1: record, mp2: (TRUE/FALSE, CRA_*)
inline constexpr ULONG CM_QUERYDETAILFIELDINFO = 0x0344;  // mp1: field or null, mp2: CMA_FIRST/NEXT
inline constexpr USHORT CN_ENTER = 106;                   // mp2: NOTIFYRECORDENTER*

}  // namespace pm

#endif  // QUARIX_PM_CONTROLS_H_
