// Classes.cpp: lists, string lists, persistent objects, collections and
// components. Streams are in ClassesStreams.cpp, the component-stream
// reader and writer in Filers.cpp.
#include "platform/rtl/Classes.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <climits>
#include <cstdlib>

// ---------------------------------------------------------------------------
// Encodings

namespace {

// The two instances behind UTF8() and ANSI() differ in one thing, the preamble they report.
// GetBytes leaves the preamble out in both cases, so a writer has to send GetPreamble itself, as
// TStrings::SaveToStream does.
class TUtf8Encoding : public TEncoding {
public:
  explicit TUtf8Encoding(bool Bom) : FBom(Bom) {}
  String EncodingName() const override { return QStringLiteral("UTF-8"); }
  QByteArray GetPreamble() const override { return FBom ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray(); }
  QByteArray GetBytes(const String& S) const override { return S.toUtf8(); }
  String GetString(const QByteArray& Bytes) const override { return QString::fromUtf8(Bytes); }

private:
  bool FBom;
};

// Converts code unit by code unit, so a surrogate pair passes through as two units in their order
// and no value is rejected or replaced.
class TUtf16Encoding : public TEncoding {
public:
  explicit TUtf16Encoding(bool BigEndian) : FBigEndian(BigEndian) {}
  String EncodingName() const override { return FBigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE"); }
  QByteArray GetPreamble() const override { return FBigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2); }
  QByteArray GetBytes(const String& S) const override
  {
    QByteArray B(S.size() * 2, Qt::Uninitialized);
    for (qsizetype I = 0; I < S.size(); ++I) {
      const char16_t C = S[I].unicode();
      // The low byte goes first in little-endian order and second in big-endian order. U+0416
      // becomes 16 04 for UTF-16LE and 04 16 for UTF-16BE; GetString picks the bytes by the same
      // index rule.
      B[2 * I + (FBigEndian ? 1 : 0)] = char(C & 0xFF);
      B[2 * I + (FBigEndian ? 0 : 1)] = char(C >> 8);
    }
    return B;
  }
  String GetString(const QByteArray& Bytes) const override
  {
    // The integer division drops an odd last byte: 5 bytes give 2 characters.
    QString S(Bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype I = 0; I < S.size(); ++I) {
      const Byte Lo = Byte(Bytes[2 * I + (FBigEndian ? 1 : 0)]);
      const Byte Hi = Byte(Bytes[2 * I + (FBigEndian ? 0 : 1)]);
      S[I] = QChar(char16_t(Lo | (Hi << 8)));
    }
    return S;
  }

private:
  bool FBigEndian;
};

// An 8-bit code page through Qt's converters (ICU names such as windows-1251).
class TCodePageEncoding : public TEncoding {
public:
  TCodePageEncoding(int CodePage, QByteArray QtName) : FCodePage(CodePage), FQtName(std::move(QtName)) {}
  String EncodingName() const override { return QString::fromLatin1(FQtName); }
  QByteArray GetPreamble() const override { return {}; }
  QByteArray GetBytes(const String& S) const override
  {
    // A converter carries state between calls, so one is made for each conversion and a cached
    // encoding object holds nothing that two callers could disturb. A converter Qt does not
    // provide falls back to Latin-1, here and in GetString.
    QStringEncoder Enc(FQtName.constData());
    return Enc.isValid() ? QByteArray(Enc(S)) : S.toLatin1();
  }
  String GetString(const QByteArray& Bytes) const override
  {
    QStringDecoder Dec(FQtName.constData());
    return Dec.isValid() ? QString(Dec(Bytes)) : QString::fromLatin1(Bytes);
  }
  int CodePage() const { return FCodePage; }

private:
  int FCodePage;
  QByteArray FQtName;
};

} // namespace

// The object is a function-local static: it is built on the first call, shared by all callers and
// must not be deleted by them. The same holds for the other accessors here.
TEncoding* TEncoding::UTF8()
{
  static TUtf8Encoding E(true);
  return &E;
}

TEncoding* TEncoding::Unicode()
{
  static TUtf16Encoding E(false);
  return &E;
}

TEncoding* TEncoding::BigEndianUnicode()
{
  static TUtf16Encoding E(true);
  return &E;
}

// In this code ANSI means UTF-8 without a preamble, not the code page of the system. Default() and
// code page 65001 both lead to this object, so text saved through them gets no byte-order mark.
TEncoding* TEncoding::ANSI()
{
  static TUtf8Encoding E(false);
  return &E;
}

TEncoding* TEncoding::Default() { return ANSI(); }

// Returns a shared encoding that the caller does not own, or null when the page is not in the list
// below or Qt has no converter for it. Callers have to be ready for null.
TEncoding* TEncoding::GetEncoding(int CodePage)
{
  switch (CodePage) {
  case 65001:
    return ANSI();
  case 1200:
    return Unicode();
  case 1201:
    return BigEndianUnicode();
  default:
    break;
  }
  // The lock covers both the search and the insertion, so two threads asking for the same new page
  // cannot both add it.
  static std::mutex Guard;
  // Held by pointer, because callers keep the address: when the vector grows the unique_ptr
  // objects move, but the encodings stay where they are.
  static std::vector<std::unique_ptr<TCodePageEncoding>> Cache;
  std::lock_guard Lock(Guard);
  for (auto& E : Cache)
    if (E->CodePage() == CodePage)
      return E.get();
  QByteArray Name;
  if (CodePage >= 1250 && CodePage <= 1258)
    Name = "windows-" + QByteArray::number(CodePage);
  else if (CodePage == 866)
    Name = "IBM866";
  else if (CodePage == 20866)
    Name = "KOI8-R";
  else if (CodePage == 28591)
    Name = "ISO-8859-1";
  else if (CodePage == 28595)
    Name = "ISO-8859-5";
  else
    return nullptr;
  // Whether a named converter exists depends on how Qt was built, so it is tried before the object
  // is cached. A failed page is not remembered and is tried again on the next call.
  QStringEncoder Probe(Name.constData());
  if (!Probe.isValid())
    return nullptr;
  Cache.push_back(std::make_unique<TCodePageEncoding>(CodePage, Name));
  return Cache.back().get();
}

// Returns how many bytes of Buffer are the preamble and have to be skipped. A null Encoding is
// filled in from the preamble found, or else from DefaultEncoding or Default(). For EF BB BF 41
// and a null Encoding the result is 3 and Encoding becomes UTF8().
int TEncoding::GetBufferEncoding(const QByteArray& Buffer, TEncoding*& Encoding, TEncoding* DefaultEncoding)
{
  auto Starts = [&](TEncoding* E) {
    const QByteArray P = E->GetPreamble();
    // An empty preamble would match any buffer, so it counts as no match.
    return !P.isEmpty() && Buffer.startsWith(P);
  };
  if (!Encoding) {
    for (TEncoding* E : {UTF8(), Unicode(), BigEndianUnicode()})
      if (Starts(E)) {
        Encoding = E;
        return int(E->GetPreamble().size());
      }
    Encoding = DefaultEncoding ? DefaultEncoding : Default();
    return 0;
  }
  // An encoding chosen by the caller is kept even when the buffer starts with the preamble of
  // another one; just its own preamble is skipped.
  return Starts(Encoding) ? int(Encoding->GetPreamble().size()) : 0;
}

// ---------------------------------------------------------------------------
// TList

TList::~TList()
{
  // Derived parts are already destroyed at this point, so these notices reach TList::Notify, which
  // does nothing. A class that frees items in its own Notify has to call Clear from its own
  // destructor.
  Clear();
}

namespace {

// A message with no place for the value ("Operation not allowed on sorted
// list") stands as it is; formatting it would only warn.
String WithData(const String& Msg, Integer Data)
{
  return Msg.contains(QLatin1String("%1")) ? Msg.arg(Data) : Msg;
}

}  // namespace

void TList::Error(const String& Msg, Integer Data)
{
  throw EListError(WithData(Msg, Data));
}

// Null is stored like any other pointer but causes no notice, a rule that Insert, Delete, Clear
// and SetItems share, so a Notify override reached from them need not expect null.
Integer TList::Add(void* Item)
{
  FList.push_back(Item);
  if (Item)
    Notify(Item, lnAdded);
  return Integer(FList.size()) - 1;
}

void TList::Insert(Integer Index, void* Item)
{
  // Index may equal Count(), which appends.
  if (Index < 0 || Index > Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  FList.insert(FList.begin() + Index, Item);
  if (Item)
    Notify(Item, lnAdded);
}

void TList::Delete(Integer Index)
{
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  void* Item = FList[std::size_t(Index)];
  // The slot goes before the notice, so Notify sees a list without the item and may free it
  // without leaving a dangling entry.
  FList.erase(FList.begin() + Index);
  if (Item)
    Notify(Item, lnDeleted);
}

// Removes the first match and returns the index it had, or -1 when the item is not in the list.
Integer TList::Remove(void* Item)
{
  const Integer I = IndexOf(Item);
  if (I >= 0)
    Delete(I);
  return I;
}

void* TList::Extract(void* Item)
{
  const Integer I = IndexOf(Item);
  if (I < 0)
    return nullptr;
  FList.erase(FList.begin() + I);
  // Reported as lnExtracted rather than lnDeleted, so that an owning list can tell that the caller
  // takes the item over and must not free it.
  Notify(Item, lnExtracted);
  return Item;
}

void TList::Clear()
{
  // Items are taken out one by one from the end so that Notify sees a
  // consistent list (an owning list frees each item as it goes).
  while (!FList.empty()) {
    void* Item = FList.back();
    FList.pop_back();
    if (Item)
      Notify(Item, lnDeleted);
  }
  FList.shrink_to_fit();
}

Integer TList::IndexOf(void* Item) const
{
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

void TList::Exchange(Integer Index1, Integer Index2)
{
  if (Index1 < 0 || Index1 >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index1);
  if (Index2 < 0 || Index2 >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index2);
  std::swap(FList[std::size_t(Index1)], FList[std::size_t(Index2)]);
}

// NewIndex is the position the item has afterwards, since it is taken out before it is put back.
// Moving 0 to 2 in A B C D leaves B C D and then B C A D. No notice is sent, because the list
// still holds the same items.
void TList::Move(Integer CurIndex, Integer NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  if (NewIndex < 0 || NewIndex >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), NewIndex);
  if (CurIndex < 0 || CurIndex >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), CurIndex);
  void* Item = FList[std::size_t(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

// Closes the gaps left by null entries and keeps the order of the rest: A, null, B becomes A, B.
// Count() falls, so indexes taken earlier may no longer fit.
void TList::Pack()
{
  FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
}

void TList::Sort(const TListSortCompare& Compare)
{
  if (FList.size() < 2)
    return;
  // A stable sort, so items that Compare calls equal keep their order. Null entries are passed to
  // Compare too unless Pack was called before, and Compare has to give a consistent order, as the
  // standard algorithm demands.
  std::stable_sort(FList.begin(), FList.end(), [&](void* A, void* B) { return Compare(A, B) < 0; });
}

void* TList::First() const
{
  if (FList.empty())
    Error(QStringLiteral("List index out of bounds (%1)"), 0);
  return FList.front();
}

void* TList::Last() const
{
  if (FList.empty())
    Error(QStringLiteral("List index out of bounds (%1)"), -1);
  return FList.back();
}

// With one list, the operation combines this list with ListA. With two, this list first becomes a
// copy of ListA and is then combined with ListB. For 1 2 3 and 3 4, laAnd gives 3, laOr 1 2 3 4,
// laXor 1 2 4, laSrcUnique 4 and laDestUnique 1 2.
void TList::Assign(TList* ListA, TListAssignOp AOperator, TList* ListB)
{
  TList* Source = ListA;
  if (ListB) {
    Assign(ListA);
    Source = ListB;
  }
  switch (AOperator) {
  case laCopy:
    Clear();
    for (void* P : Source->FList)
      Add(P);
    break;
  case laAnd:
    // Runs from the end because Delete shifts the items behind I; those have been checked already.
    // laDestUnique goes backwards for the same reason.
    for (Integer I = Count() - 1; I >= 0; --I)
      if (Source->IndexOf(Items(I)) < 0)
        Delete(I);
    break;
  case laOr:
    for (void* P : Source->FList)
      if (IndexOf(P) < 0)
        Add(P);
    break;
  case laXor: {
    // Additions wait here until the loop is over, so that IndexOf does not search among items the
    // loop itself would have added.
    std::vector<void*> Add2;
    for (void* P : Source->FList) {
      const Integer I = IndexOf(P);
      if (I < 0)
        Add2.push_back(P);
      else
        Delete(I);
    }
    for (void* P : Add2)
      Add(P);
    break;
  }
  case laSrcUnique: {
    // The difference has to be worked out before Clear, since it depends on what this list holds
    // now.
    std::vector<void*> Keep;
    for (void* P : Source->FList)
      if (IndexOf(P) < 0)
        Keep.push_back(P);
    Clear();
    for (void* P : Keep)
      Add(P);
    break;
  }
  case laDestUnique:
    for (Integer I = Count() - 1; I >= 0; --I)
      if (Source->IndexOf(Items(I)) >= 0)
        Delete(I);
    break;
  }
}

void TList::SetCount(Integer Value)
{
  if (Value < 0)
    Error(QStringLiteral("List count out of bounds (%1)"), Value);
  // Shrinking goes through Delete, so the items cut off are reported one by one, the last first.
  // Growing adds null entries without a notice.
  while (Count() > Value)
    Delete(Count() - 1);
  FList.resize(std::size_t(Value), nullptr);
}

void TList::SetCapacity(Integer Value)
{
  // Capacity may not cut off items. A value between Count() and the present capacity is accepted
  // but has no effect, because reserve does not shrink.
  if (Value < Count())
    Error(QStringLiteral("List capacity out of bounds (%1)"), Value);
  FList.reserve(std::size_t(Value));
}

void* TList::Items(Integer Index) const
{
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  return FList[std::size_t(Index)];
}

void TList::SetItems(Integer Index, void* Item)
{
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  void* Old = FList[std::size_t(Index)];
  // Without this return, storing the same pointer again would report it as deleted, and an owning
  // list would free an item it still holds.
  if (Old == Item)
    return;
  // The new item is in place before the old one is reported, so a Notify that frees the old item
  // finds no trace of it in the list.
  FList[std::size_t(Index)] = Item;
  if (Old)
    Notify(Old, lnDeleted);
  if (Item)
    Notify(Item, lnAdded);
}

void TList::Notify(void* Ptr, TListNotification Action)
{
  (void)Ptr;
  (void)Action;
}

// ---------------------------------------------------------------------------
// TPersistent

TPersistent::~TPersistent() = default;

// The target asks the source to copy itself through AssignTo. A class can therefore support a copy
// from either side: by overriding Assign in the target or AssignTo in the source.
void TPersistent::Assign(TPersistent* Source)
{
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest)
{
  // Reached when neither side knew how to copy. The error is raised on Dest, so that the message
  // can name both classes: this one as the source and Dest as the target.
  Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source)
{
  const String SourceName = Source ? Source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(SourceName, ClassName()));
}

void TPersistent::DefineProperties(TFiler& Filer)
{
  (void)Filer;
}

String TPersistent::GetNamePath() const
{
  return ClassName();
}

// Looks up the handler name kept for an event, ignoring case. An empty result means that none is
// set.
String TPersistent::EventHandlerName(const String& EventName) const
{
  if (!FEventNames)
    return {};
  for (const auto& [Event, Handler] : *FEventNames)
    if (Event.compare(EventName, Qt::CaseInsensitive) == 0)
      return Handler;
  return {};
}

void TPersistent::SetEventHandlerName(const String& EventName, const String& HandlerName)
{
  // The table is created with the first name set, so objects without named handlers carry just a
  // null pointer.
  if (!FEventNames)
    FEventNames = std::make_unique<std::vector<std::pair<String, String>>>();
  for (auto It = FEventNames->begin(); It != FEventNames->end(); ++It)
    if (It->first.compare(EventName, Qt::CaseInsensitive) == 0) {
      // An empty handler name removes the entry, so the table holds no empty names. The erase
      // invalidates the iterator, which is harmless because the function returns right after the
      // branch.
      if (HandlerName.isEmpty())
        FEventNames->erase(It);
      else
        It->second = HandlerName;
      return;
    }
  if (!HandlerName.isEmpty())
    FEventNames->emplace_back(EventName, HandlerName);
}

// ---------------------------------------------------------------------------
// TStrings

namespace {

bool IsSpaceOrControl(QChar C) { return C.unicode() <= ' '; }

// Reads a quoted part starting at S[P] (the quote) with doubled quotes for
// one; P ends after the closing quote (or at the end when it is missing).
String ExtractQuoted(const String& S, qsizetype& P, QChar Quote)
{
  String R;
  ++P;
  while (P < S.size()) {
    if (S[P] == Quote) {
      if (P + 1 < S.size() && S[P + 1] == Quote) {
        R += Quote;
        P += 2;
        continue;
      }
      ++P;
      return R;
    }
    R += S[P++];
  }
  return R;
}

// The reverse of ExtractQuoted: a"b becomes "a""b", with inner quotes doubled so that they cannot
// be taken for the closing one.
String QuotedWith(const String& S, QChar Quote)
{
  String R;
  R.reserve(S.size() + 2);
  R += Quote;
  for (QChar C : S) {
    R += C;
    if (C == Quote)
      R += Quote;
  }
  R += Quote;
  return R;
}

} // namespace

TStrings::TStrings() = default;
TStrings::~TStrings() = default;

void TStrings::Error(const String& Msg, Integer Data) const
{
  throw EStringListError(WithData(Msg, Data));
}

// General replacement built from Delete and InsertObject. The object is fetched first because
// Delete takes it out along with its string.
void TStrings::Put(Integer Index, const String& S)
{
  TObject* Obj = GetObject(Index);
  // This pair is used wherever several edits should count as one. ScopeExit runs EndUpdate on
  // every way out, including an exception; a missed call would leave the count above zero and keep
  // change notices silent.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Delete(Index);
  InsertObject(Index, S, Obj);
}

TObject* TStrings::GetObject(Integer Index) const
{
  (void)Index;
  return nullptr;
}

void TStrings::PutObject(Integer Index, TObject* AObject)
{
  (void)Index;
  (void)AObject;
}

// Appends through Insert, so a descendant has to supply Insert at least. TStringList overrides
// this, because a sorted list picks the position itself.
Integer TStrings::Add(const String& S)
{
  const Integer Result = GetCount();
  Insert(Result, S);
  return Result;
}

Integer TStrings::AddObject(const String& S, TObject* AObject)
{
  const Integer Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject)
{
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(TStrings* Strings)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  for (Integer I = 0; I < Strings->Count(); ++I)
    AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TStrings::AddStrings(const QStringList& Strings)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  for (const String& S : Strings)
    Add(S);
}

// Copies the format settings along with the strings and their objects. A source that is not a
// TStrings goes to the inherited Assign, which lets that source try AssignTo.
void TStrings::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TStrings*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  // Needed because Clear below would empty the source as well.
  if (Src == this)
    return;
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Clear();
  // Set before the strings are added, since FOptions can change how a descendant compares strings
  // and so where a sorted list puts them.
  FDelimiter = Src->FDelimiter;
  FQuoteChar = Src->FQuoteChar;
  FNameValueSeparator = Src->FNameValueSeparator;
  FLineBreak = Src->FLineBreak;
  FOptions = Src->FOptions;
  AddStrings(Src);
}

// The one comparison behind IndexOf and IndexOfName; overriding it changes both. TStringList does
// so to offer case-sensitive and locale-free matching.
Integer TStrings::CompareStrings(const String& S1, const String& S2) const
{
  return CollateText(S1, S2, false);
}

Integer TStrings::IndexOf(const String& S) const
{
  for (Integer I = 0; I < GetCount(); ++I)
    if (CompareStrings(Get(I), S) == 0)
      return I;
  return -1;
}

String TStrings::ExtractName(const String& S) const
{
  const qsizetype P = S.indexOf(FNameValueSeparator);
  return P < 0 ? String() : S.left(P);
}

Integer TStrings::IndexOfName(const String& Name) const
{
  for (Integer I = 0; I < GetCount(); ++I) {
    const String S = Get(I);
    const qsizetype P = S.indexOf(FNameValueSeparator);
    // Lines without a separator are passed over even when the whole line equals Name. With = as
    // the separator, a search for Color finds Color=Red but not Color.
    if (P >= 0 && CompareStrings(S.left(P), Name) == 0)
      return I;
  }
  return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const
{
  for (Integer I = 0; I < GetCount(); ++I)
    if (GetObject(I) == AObject)
      return I;
  return -1;
}

void TStrings::Exchange(Integer Index1, Integer Index2)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  // The first string and object are saved, because the Put that follows overwrites them.
  const String S1 = Get(Index1);
  TObject* O1 = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, S1);
  PutObject(Index2, O1);
}

void TStrings::Move(Integer CurIndex, Integer NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  const String S = Get(CurIndex);
  TObject* Obj = GetObject(CurIndex);
  PutObject(CurIndex, nullptr);   // an owning list must not free it
  Delete(CurIndex);
  InsertObject(NewIndex, S, Obj);
}

// Compares the strings character by character and in order, without CompareStrings, so a
// difference in case alone makes the lists unequal. Objects are not compared.
bool TStrings::Equals(TStrings* Strings) const
{
  if (Strings->Count() != Count())
    return false;
  for (Integer I = 0; I < Count(); ++I)
    if (Get(I) != Strings->Get(I))
      return false;
  return true;
}

String TStrings::Names(Integer Index) const
{
  return ExtractName(Get(Index));
}

String TStrings::ValueFromIndex(Integer Index) const
{
  const String S = Get(Index);
  const qsizetype P = S.indexOf(FNameValueSeparator);
  // Splits at the first separator, so later ones belong to the value: with = as the separator,
  // A=B=C has the name A and the value B=C. A line without a separator has an empty value.
  return P < 0 ? String() : S.mid(P + 1);
}

// An empty value at a valid index removes the whole line. A negative index with a value appends a
// line first, and as that line is empty it ends up with an empty name in front of the separator.
void TStrings::SetValueFromIndex(Integer Index, const String& Value)
{
  if (Value.isEmpty() && Index >= 0) {
    Delete(Index);
    return;
  }
  if (Index < 0)
    Index = Add(QString());
  Put(Index, Names(Index) + FNameValueSeparator + Value);
}

String TStrings::Values(const String& Name) const
{
  const Integer I = IndexOfName(Name);
  return I < 0 ? String() : Get(I).mid(Name.size() + 1);
}

// Setting an empty value removes the line, so a name with nothing behind the separator is not
// written here. The first line with a matching name is replaced, and a new one is added if there
// is none.
void TStrings::SetValues(const String& Name, const String& Value)
{
  const Integer I = IndexOfName(Name);
  if (!Value.isEmpty()) {
    const String Line = Name + FNameValueSeparator + Value;
    if (I < 0)
      Add(Line);
    else
      Put(I, Line);
  } else if (I >= 0) {
    Delete(I);
  }
}

String TStrings::Text() const
{
  String R;
  const Integer N = GetCount();
  for (Integer I = 0; I < N; ++I) {
    R += Get(I);
    // With a line feed as the break, the lines a and b give a LF b LF when the trailing break is
    // on and a LF b when it is off.
    if (I < N - 1 || TrailingLineBreak())
      R += FLineBreak;
  }
  return R;
}

void TStrings::SetText(const String& Value)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Clear();
  // Lines end at CR, LF or CR LF (or at the line-break text when it is
  // another one); a final line break opens no empty line.
  const bool Custom = FLineBreak != QLatin1String("\r\n") && FLineBreak != QLatin1String("\n") &&
                      FLineBreak != QLatin1String("\r") && !FLineBreak.isEmpty();
  qsizetype P = 0;
  const qsizetype N = Value.size();
  while (P < N) {
    qsizetype Start = P;
    if (Custom) {
      qsizetype E = Value.indexOf(FLineBreak, P);
      if (E < 0)
        E = N;
      Add(Value.mid(Start, E - Start));
      P = E < N ? E + FLineBreak.size() : N;
      continue;
    }
    // In this branch the three usual breaks are all accepted, whichever of them FLineBreak holds.
    // The text a CR LF LF b gives the lines a, an empty one and b: the CR LF pair counts once and
    // the second LF closes the empty line.
    while (P < N && Value[P] != QLatin1Char('\r') && Value[P] != QLatin1Char('\n'))
      ++P;
    Add(Value.mid(Start, P - Start));
    if (P < N && Value[P] == QLatin1Char('\r'))
      ++P;
    if (P < N && Value[P] == QLatin1Char('\n'))
      ++P;
  }
}

String TStrings::DelimitedText() const
{
  const Integer N = GetCount();
  // A single empty string is written as two quotes, because empty text already stands for a list
  // with no strings.
  if (N == 1 && Get(0).isEmpty())
    return String(2, FQuoteChar);
  String R;
  const bool Strict = StrictDelimiter();
  for (Integer I = 0; I < N; ++I) {
    const String S = Get(I);
    bool Quote = false;
    // Quotes are added just where reading would go wrong without them. Without strict mode blanks
    // separate items, so with a comma and a double quote the items a b and c are written as "a
    // b",c; in strict mode the blank needs no quotes.
    for (QChar C : S)
      if (C == FQuoteChar || C == FDelimiter || (!Strict && IsSpaceOrControl(C)) || C.unicode() == 0) {
        Quote = true;
        break;
      }
    if (I > 0)
      R += FDelimiter;
    R += Quote ? QuotedWith(S, FQuoteChar) : S;
  }
  return R;
}

// Splits the text written by DelimitedText. Without strict mode blanks separate items as the
// delimiter does, so with a comma a b,c gives a, b and c, while in strict mode it gives a b and c.
void TStrings::SetDelimitedText(const String& Value)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Clear();
  const bool Strict = StrictDelimiter();
  const qsizetype N = Value.size();
  auto SkipBlanks = [&](qsizetype& P) {
    if (!Strict)
      while (P < N && Value[P].unicode() >= 1 && Value[P].unicode() <= ' ')
        ++P;
  };
  qsizetype P = 0;
  SkipBlanks(P);
  while (P < N) {
    String S;
    if (Value[P] == FQuoteChar) {
      S = ExtractQuoted(Value, P, FQuoteChar);
    } else {
      const qsizetype Start = P;
      while (P < N && Value[P] != FDelimiter && (Strict || Value[P].unicode() > ' '))
        ++P;
      S = Value.mid(Start, P - Start);
    }
    Add(S);
    SkipBlanks(P);
    if (P < N && Value[P] == FDelimiter) {
      // A delimiter at the very end is followed by one more, empty item that the loop would not
      // reach: with a comma, a, gives a and an empty string.
      if (P + 1 == N)
        Add(QString());
      ++P;
      SkipBlanks(P);
    }
  }
}

String TStrings::CommaText() const
{
  // The format settings are members, so they are switched for the length of the call and put back
  // afterwards, even after an exception. The object is logically unchanged, but another thread
  // reading it meanwhile would see the switched settings.
  auto* Self = const_cast<TStrings*>(this);
  const QChar OldDelimiter = FDelimiter, OldQuote = FQuoteChar;
  const TStringsOptions OldOptions = FOptions;
  Self->FDelimiter = QLatin1Char(',');
  Self->FQuoteChar = QLatin1Char('"');
  Self->FOptions.Exclude(soStrictDelimiter);
  ScopeExit Restore([&] {
    Self->FDelimiter = OldDelimiter;
    Self->FQuoteChar = OldQuote;
    Self->FOptions = OldOptions;
  });
  return DelimitedText();
}

void TStrings::SetCommaText(const String& Value)
{
  const QChar OldDelimiter = FDelimiter, OldQuote = FQuoteChar;
  const TStringsOptions OldOptions = FOptions;
  FDelimiter = QLatin1Char(',');
  FQuoteChar = QLatin1Char('"');
  FOptions.Exclude(soStrictDelimiter);
  ScopeExit Restore([&] {
    FDelimiter = OldDelimiter;
    FQuoteChar = OldQuote;
    FOptions = OldOptions;
  });
  SetDelimitedText(Value);
}

void TStrings::SetStrictDelimiter(bool Value)
{
  if (Value)
    FOptions.Include(soStrictDelimiter);
  else
    FOptions.Exclude(soStrictDelimiter);
}

void TStrings::SetTrailingLineBreak(bool Value)
{
  if (Value)
    FOptions.Include(soTrailingLineBreak);
  else
    FOptions.Exclude(soTrailingLineBreak);
}

void TStrings::SetWriteBOM(bool Value)
{
  if (Value)
    FOptions.Include(soWriteBOM);
  else
    FOptions.Exclude(soWriteBOM);
}

void TStrings::SetTextLineBreakStyle(TTextLineBreakStyle Value)
{
  switch (Value) {
  case tlbsLF:
    FLineBreak = QStringLiteral("\n");
    break;
  case tlbsCRLF:
    FLineBreak = QStringLiteral("\r\n");
    break;
  case tlbsCR:
    FLineBreak = QStringLiteral("\r");
    break;
  }
}

void TStrings::SetDefaultEncoding(TEncoding* Value)
{
  FDefaultEncoding = Value;
}

QStringList TStrings::ToStringList() const
{
  QStringList R;
  R.reserve(GetCount());
  for (Integer I = 0; I < GetCount(); ++I)
    R << Get(I);
  return R;
}

void TStrings::BeginUpdate()
{
  // The hook is called for the outermost BeginUpdate alone, and before the count rises; EndUpdate
  // mirrors this. Nested pairs therefore produce one opening and one closing call.
  if (FUpdateCount == 0)
    SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate()
{
  --FUpdateCount;
  if (FUpdateCount == 0)
    SetUpdateState(false);
}

void TStrings::SetUpdateState(bool Updating)
{
  (void)Updating;
}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding)
{
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding)
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  // Reads from the present position to the end, so a caller may have consumed a header first. The
  // position is not moved back to the start.
  const Int64 Size = Stream->Size() - Stream->Position();
  QByteArray Buffer(qsizetype(std::max<Int64>(Size, 0)), Qt::Uninitialized);
  Stream->ReadBuffer(Buffer.data(), Integer(Buffer.size()));
  // Encoding may be null on entry and is set here. It is then remembered in FEncoding, so that a
  // later save without an explicit encoding writes the text in the encoding it was read in.
  const int Skip = TEncoding::GetBufferEncoding(Buffer, Encoding, FDefaultEncoding);
  FEncoding = Encoding;
  SetText(Encoding->GetString(Buffer.mid(Skip)));
}

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) const
{
  TSafeFileStream Stream(FileName);
  SaveToStream(&Stream, Encoding);
  // Reached just when everything was written; an exception from SaveToStream skips the commit.
  Stream.Commit();
}

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) const
{
  if (!Encoding)
    Encoding = FEncoding ? FEncoding : (FDefaultEncoding ? FDefaultEncoding : TEncoding::Default());
  if (WriteBOM())
    Stream->WriteBuffer(Encoding->GetPreamble());
  Stream->WriteBuffer(Encoding->GetBytes(Text()));
}

void TStrings::DefineProperties(TFiler& Filer)
{
  bool HasData = Count() > 0;
  // When there is an ancestor, the strings are stored if they differ from its own. That includes
  // an empty list whose ancestor has strings: without an entry in the stream the emptiness would
  // be lost.
  if (auto* Ancestor = dynamic_cast<TStrings*>(Filer.Ancestor()))
    HasData = !Equals(Ancestor);
  Filer.DefineProperty(
    QStringLiteral("Strings"), [this](TReader& R) { ReadData(R); }, [this](TWriter& W) { WriteData(W); }, HasData);
}

void TStrings::ReadData(TReader& Reader)
{
  Reader.ReadListBegin();
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Clear();
  // The stream carries no count, so strings are read until the end mark of the list. Clear comes
  // first, so the stream replaces what the list held instead of adding to it.
  while (!Reader.EndOfList())
    Add(Reader.ReadString());
  Reader.ReadListEnd();
}

void TStrings::WriteData(TWriter& Writer)
{
  Writer.WriteListBegin();
  for (Integer I = 0; I < Count(); ++I)
    Writer.WriteString(Get(I));
  Writer.WriteListEnd();
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::TStringList() = default;

TStringList::TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}

TStringList::~TStringList()
{
  // The handlers are dropped first, so that nothing done by the objects freed below can call into
  // an owner that may itself be going away.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (TStringItem& Item : FList)
      delete std::exchange(Item.FObject, nullptr);
}

void TStringList::CheckIndex(Integer Index) const
{
  if (Index < 0 || Index >= Integer(FList.size()))
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
}

String TStringList::Get(Integer Index) const
{
  CheckIndex(Index);
  return FList[std::size_t(Index)].FString;
}

Integer TStringList::GetCount() const
{
  return Integer(FList.size());
}

void TStringList::Put(Integer Index, const String& S)
{
  // Find relies on the order of the strings, and a change in place could break it. On a sorted
  // list a string has to be deleted and added again.
  if (FSorted)
    Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  CheckIndex(Index);
  Changing();
  FList[std::size_t(Index)].FString = S;
  Changed();
}

TObject* TStringList::GetObject(Integer Index) const
{
  CheckIndex(Index);
  return FList[std::size_t(Index)].FObject;
}

// The object replaced is not freed, even when the list owns its objects. TStrings::Move depends on
// this: it puts null here to save the object from Delete.
void TStringList::PutObject(Integer Index, TObject* AObject)
{
  CheckIndex(Index);
  Changing();
  FList[std::size_t(Index)].FObject = AObject;
  Changed();
}

void TStringList::Insert(Integer Index, const String& S)
{
  // A sorted list chooses positions itself. Add gets past this check by calling InsertItem
  // directly with the index from Find.
  if (FSorted)
    Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  if (Index < 0 || Index > Count())
    Error(QStringLiteral("List index out of bounds (%1)"), Index);
  InsertItem(Index, S, nullptr);
}

void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject)
{
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(Integer Index)
{
  CheckIndex(Index);
  Changing();
  TObject* Obj = FList[std::size_t(Index)].FObject;
  // The entry is erased before the object is freed, so the object's destructor cannot meet a
  // half-deleted entry.
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects)
    delete Obj;
  Changed();
}

void TStringList::Clear()
{
  if (FList.empty())
    return;
  Changing();
  std::vector<TStringItem> Old;
  // The items move to a local vector, so the list is already empty while the owned objects are
  // being destroyed.
  Old.swap(FList);
  if (FOwnsObjects)
    for (TStringItem& Item : Old)
      delete Item.FObject;
  Changed();
}

Integer TStringList::Add(const String& S)
{
  return AddObject(S, nullptr);
}

// An unsorted list appends and does not look at FDuplicates. A sorted one inserts at the place
// Find reports, which for an accepted duplicate is in front of its equals.
Integer TStringList::AddObject(const String& S, TObject* AObject)
{
  Integer Index;
  if (!FSorted) {
    Index = Count();
  } else if (Find(S, Index)) {
    switch (FDuplicates) {
    case dupIgnore:
      // The existing entry stays as it is: the index is that of the old string, and AObject is not
      // stored.
      return Index;
    case dupError:
      Error(QStringLiteral("String list does not allow duplicates"), 0);
    case dupAccept:
      break;
    }
  }
  InsertItem(Index, S, AObject);
  return Index;
}

// Swaps whole entries, string and object together. Unlike the inherited version it does not go
// through Put, so it works on a sorted list too and leaves the order to the caller.
void TStringList::Exchange(Integer Index1, Integer Index2)
{
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[std::size_t(Index1)], FList[std::size_t(Index2)]);
  Changed();
}

Integer TStringList::IndexOf(const String& S) const
{
  if (!FSorted)
    return TStrings::IndexOf(S);
  Integer Index;
  // A binary search in place of the linear one. It is valid because a sorted list is kept in the
  // order of the same CompareStrings.
  return Find(S, Index) ? Index : -1;
}

void TStringList::Assign(TPersistent* Source)
{
  if (auto* Src = dynamic_cast<TStringList*>(Source)) {
    // The rules for order and duplicates are taken over before the strings are, so that the
    // inherited Assign adds them under the rules of the source.
    FCaseSensitive = Src->FCaseSensitive;
    FDuplicates = Src->FDuplicates;
    FSorted = Src->FSorted;
  }
  TStrings::Assign(Source);
}

// Binary search that needs the list in CompareStrings order. When it fails, Index is where S would
// have to go: for d in a, c, e the middle c is smaller, then e is larger, and Index becomes 2.
bool TStringList::Find(const String& S, Integer& Index) const
{
  bool Result = false;
  Integer L = 0, H = Count() - 1;
  while (L <= H) {
    const Integer I = (L + H) / 2;
    const Integer C = CompareStrings(FList[std::size_t(I)].FString, S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Result = true;
        if (FDuplicates != dupAccept)
          L = I;
      }
    }
  }
  Index = L;
  return Result;
}

// Sorts the range L to R, both included. Equal strings may change their order. It recurses into
// the left part and loops on for the right one.
void TStringList::QuickSort(Integer L, Integer R, const TStringListSortCompare& Compare)
{
  while (L < R) {
    Integer I = L, J = R, P = (L + R) / 2;
    do {
      while (Compare(this, I, P) < 0)
        ++I;
      while (Compare(this, J, P) > 0)
        --J;
      if (I <= J) {
        if (I != J)
          std::swap(FList[std::size_t(I)], FList[std::size_t(J)]);
        // Compare works on positions, not on values, so the pivot is known just by its position.
        // When a swap moves the pivot, P has to follow it, or the rest of the pass would compare
        // with another string.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J)
      QuickSort(L, J, Compare);
    L = I;
  }
}

void TStringList::Sort()
{
  CustomSort([](TStringList* List, Integer A, Integer B) {
    return List->CompareStrings(List->FList[std::size_t(A)].FString, List->FList[std::size_t(B)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare)
{
  if (Count() < 2)
    return;
  Changing();
  QuickSort(0, Count() - 1, Compare);
  Changed();
}

void TStringList::SetSorted(bool Value)
{
  if (FSorted == Value)
    return;
  // Sorted before the flag is set, so Find is not used on strings that are still out of order.
  // Switching the flag off leaves the strings where they are.
  if (Value)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
  if (FCaseSensitive == Value)
    return;
  // The new rule has to be in force before Sort, which compares through CompareStrings. Left in
  // the old order, the list would mislead the binary search.
  FCaseSensitive = Value;
  if (FSorted)
    Sort();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const
{
  // Without soUseLocale the strings are compared by character code, which gives the same order on
  // every system; with it, CollateText decides.
  if (!Options().Contains(soUseLocale))
    return FCaseSensitive ? S1.compare(S2) : S1.compare(S2, Qt::CaseInsensitive);
  return CollateText(S1, S2, FCaseSensitive);
}

void TStringList::Changed()
{
  // Silent inside BeginUpdate and EndUpdate, where SetUpdateState raises OnChanging once at the
  // start and OnChange once at the end instead.
  if (UpdateCount() == 0)
    RaiseEvent(this, OnChange, this);
}

void TStringList::Changing()
{
  if (UpdateCount() == 0)
    RaiseEvent(this, OnChanging, this);
}

void TStringList::SetUpdateState(bool Updating)
{
  if (Updating)
    RaiseEvent(this, OnChanging, this);
  else
    RaiseEvent(this, OnChange, this);
}

// ---------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection* Collection)
{
  try {
    SetCollection(Collection);
  } catch (...) {
    // The owner refused it: no destructor runs, so it leaves here.
    if (FCollection)
      std::erase(FCollection->FItems, this);
    FCollection = nullptr;
    throw;
  }
}

TCollectionItem::~TCollectionItem()
{
  ObjectGone(this);
  // Still here, the item is no longer (or never was) of its own class: a
  // constructor raised after joining, or a destructor did not leave. The
  // owner is not handed it as a whole item, only told the list changed.
  if (TCollection* Owner = FCollection) {
    std::erase(Owner->FItems, this);
    FCollection = nullptr;
    RunReportingErrors(this, [&] { Owner->Changed(); });
  }
}

// Leaves with the full notices of RemoveItem, which the base destructor no longer gives. Errors
// from listeners are reported and not passed on, so this can be called from a destructor. A second
// call does nothing.
void TCollectionItem::LeaveCollection() noexcept
{
  if (FCollection)
    RunReportingErrors(this, [&] { FCollection->RemoveItem(this); });
  FCollection = nullptr;
}

void TCollectionItem::SetCollection(TCollection* Value)
{
  if (FCollection == Value)
    return;
  // The item leaves the old collection before it joins the new one, so it is not in two at once.
  // It gets a new ID from the new collection, and null just takes it out.
  if (FCollection)
    FCollection->RemoveItem(this);
  if (Value)
    Value->InsertItem(this);
}

Integer TCollectionItem::Index() const
{
  if (!FCollection)
    return -1;
  const auto& Items = FCollection->FItems;
  auto It = std::find(Items.begin(), Items.end(), this);
  return It == Items.end() ? -1 : Integer(It - Items.begin());
}

void TCollectionItem::SetIndex(Integer Value)
{
  const Integer Cur = Index();
  if (Cur < 0 || Cur == Value)
    return;
  auto& Items = FCollection->FItems;
  if (Value < 0 || Value >= Integer(Items.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Value));
  // Value is the final position, as the item is taken out before it is put back. From 0 to 2 in A
  // B C D the result is B C A D.
  Items.erase(Items.begin() + Cur);
  Items.insert(Items.begin() + Value, this);
  Changed(true);
}

String TCollectionItem::DisplayName() const
{
  return ClassName();
}

void TCollectionItem::SetDisplayName(const String& Value)
{
  (void)Value;
  Changed(false);
}

String TCollectionItem::GetNamePath() const
{
  if (!FCollection)
    return ClassName();
  return QStringLiteral("%1[%2]").arg(ArgText(FCollection->GetNamePath()), ArgText(Index()));
}

void TCollectionItem::Changed(bool AllItems)
{
  // A null argument to Update means that the collection as a whole has changed; otherwise the one
  // item is named. Nothing is sent while an update is open.
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const
{
  return FCollection;
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection()
{
  FUpdateCount = 1;   // no change notices while the items go
  // The loop ends because each item takes itself out of FItems when it is destroyed, at the latest
  // in ~TCollectionItem. Going from the back avoids shifting the rest.
  while (!FItems.empty())
    delete FItems.back();
}

// The collection is handed to the new item, whose constructor joins it through InsertItem. That is
// why nothing is added to FItems here or in Add.
TCollectionItem* TCollection::CreateItem()
{
  if (!FItemClass || !FItemClass->CreateItem)
    throw EInvalidOperation(QStringLiteral("Cannot create an item of class %1").arg(ClassNameOf(FItemClass)));
  return FItemClass->CreateItem(this);
}

TCollectionItem* TCollection::Add()
{
  return CreateItem();
}

TCollectionItem* TCollection::Insert(Integer Index)
{
  // Checked before the item is created, so a bad index leaves the collection untouched. The new
  // item joins at the end and is then moved, and an Index equal to the old Count() leaves it
  // there.
  if (Index < 0 || Index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  TCollectionItem* Item = Add();
  Item->SetIndex(Index);
  return Item;
}

void TCollection::Delete(Integer Index)
{
  TCollectionItem* Item = Items(Index);
  // Sent while the item is still whole and still in the list, so a listener can read its index and
  // its data. The notice of extraction follows when the item leaves.
  Notify(Item, cnDeleting);
  // A paint, an event or a layout on the stack may hold the item: it leaves
  // now and is freed once they have returned.
  if (TLibraryCall::Running()) {
    Item->SetCollection(nullptr);
    FreeAfterCalls(Item);
    return;
  }
  delete Item;
}

void TCollection::Clear()
{
  if (FItems.empty())
    return;
  // Every item that leaves calls Changed; with the update open, listeners get one Update at the
  // end instead of one for each item.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  while (!FItems.empty())
    Delete(Count() - 1);
}

// Clear by itself lets the numbering go on, so that an old ID does not come back for a new item.
// After this call IDs start from 0 again and may match ones kept elsewhere.
void TCollection::ClearAndResetID()
{
  Clear();
  FNextID = 0;
}

void TCollection::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TCollection*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  if (Src == this)
    return;
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  Clear();
  // The items are copied, not shared: each is created by this collection's own item class and then
  // filled by its Assign, which raises if the two classes do not fit.
  for (TCollectionItem* Item : Src->FItems)
    Add()->Assign(Item);
}

void TCollection::BeginUpdate()
{
  ++FUpdateCount;
}

void TCollection::EndUpdate()
{
  --FUpdateCount;
  Changed();
}

void TCollection::Changed()
{
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::Update(TCollectionItem* Item)
{
  (void)Item;
}

void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
  switch (Action) {
  case cnAdded:
    Added(Item);
    break;
  case cnDeleting:
    Deleting(Item);
    break;
  case cnExtracting:
    break;
  }
}

TCollectionItem* TCollection::FindItemID(Integer ID) const
{
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID)
      return Item;
  return nullptr;
}

void TCollection::Exchange(Integer Index1, Integer Index2)
{
  // These two calls are there for their range check: each raises before anything has been swapped.
  Items(Index1);
  Items(Index2);
  std::swap(FItems[std::size_t(Index1)], FItems[std::size_t(Index2)]);
  Changed();
}

String TCollection::GetNamePath() const
{
  TPersistent* Owner = GetOwner();
  return Owner ? Owner->GetNamePath() + QStringLiteral(".") + ClassName() : ClassName();
}

TCollectionItem* TCollection::Items(Integer Index) const
{
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems[std::size_t(Index)];
}

void TCollection::SetItems(Integer Index, TCollectionItem* Value)
{
  Items(Index)->Assign(Value);
}

void TCollection::InsertItem(TCollectionItem* Item)
{
  FItems.push_back(Item);
  // The link and the ID are set before the notice, so listeners already see a full member of the
  // collection. An exception from here on reaches the constructor of the item, which takes it out
  // again.
  Item->FCollection = this;
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
  // The item leaves even when a listener raises: it may be on its way out
  // of memory.
  const auto Drop = [&] {
    // Looked up by address at this moment and not earlier, because a listener may have moved or
    // removed items in the meantime.
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end())
      FItems.erase(It);
    Item->FCollection = nullptr;
  };
  try {
    Notify(Item, cnExtracting);
  } catch (...) {
    // The owner still learns that the item left; the first error goes on.
    Drop();
    try {
      Changed();
    } catch (...) {
    }
    throw;
  }
  Drop();
  Changed();
}

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}

// ---------------------------------------------------------------------------
// Components

bool IsValidIdent(const String& Ident, bool AllowDots)
{
  if (Ident.isEmpty())
    return false;
  auto IsAlpha = [](QChar C) { return C == QLatin1Char('_') || (C.unicode() < 128 && C.isLetter()); };
  auto IsAlnum = [&](QChar C) { return IsAlpha(C) || (C.unicode() < 128 && C.isDigit()); };
  if (!IsAlpha(Ident[0]))
    return false;
  for (qsizetype I = 1; I < Ident.size(); ++I) {
    const QChar C = Ident[I];
    if (AllowDots && C == QLatin1Char('.')) {
      // A dot has to be followed by a letter or an underscore. With dots allowed, Form1.Edit2
      // passes, while Form1., Form1..Edit2 and Form1.2 do not.
      if (I + 1 >= Ident.size() || !IsAlpha(Ident[I + 1]))
        return false;
      continue;
    }
    if (!IsAlnum(C))
      return false;
  }
  return true;
}

namespace {

// Climbs the chain of owners, starting above the component, so a component does not count as owned
// within itself.
bool IsOwnedWithin(const TComponent* AComponent, const TComponent* AOwner)
{
  for (const TComponent* O = AComponent->Owner(); O; O = O->Owner())
    if (O == AOwner)
      return true;
  return false;
}

} // namespace

TComponent::TComponent(TComponent* AOwner)
{
  if (AOwner)
    AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
  ObjectGone(this);
  // The whole tree below is marked before the first notice goes out, so a listener can tell from
  // csDestroying that a component is on its way out.
  Destroying();
  // Everyone who asked to hear of this component's end hears it now, once:
  // those under this owner hear it from the owner below (unless they go
  // first with this one), the rest from here.
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    // A destructor may not raise: what a listener's cleanup fails at is
    // reported, and the others still hear.
    if (!FOwner || !IsOwnedWithin(Other, FOwner) || IsOwnedWithin(Other, this))
      RunReportingErrors(this, [&] { Other->Notification(this, opRemove); });
    // The inherited Notification already removes the link on both sides. If it was skipped or
    // failed, the link is still there and is cut here; otherwise the loop would come back to the
    // same listener for ever.
    if (!FFreeNotifies.empty() && FFreeNotifies.back() == Other) {
      FFreeNotifies.pop_back();
      auto& Theirs = Other->FFreeNotifies;
      Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
    }
  }
  DestroyComponents();
  // The owner's cleanup may raise; it lets go of this one in any case.
  if (TComponent* Owner = FOwner) {
    RunReportingErrors(this, [&] { Owner->Notification(this, opRemove); });
    Owner->Remove(this);
  }
}

void TComponent::Destroying()
{
  // A component that is marked has passed the mark down already, so the walk stops here.
  if (FComponentState.Contains(csDestroying))
    return;
  FComponentState.Include(csDestroying);
  for (TComponent* C : FComponents)
    C->Destroying();
}

void TComponent::DestroyComponents()
{
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    // Taken out before it is deleted, so that the destructor finds no owner and does not notify
    // this component, which is itself being taken apart.
    Remove(C);
    delete C;
  }
}

TComponent* TComponent::Components(Integer Index) const
{
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FComponents[std::size_t(Index)];
}

Integer TComponent::ComponentIndex() const
{
  if (!FOwner)
    return -1;
  const auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : Integer(It - L.begin());
}

void TComponent::SetComponentIndex(Integer Value)
{
  if (!FOwner)
    return;
  auto& L = FOwner->FComponents;
  const Integer Cur = ComponentIndex();
  // Out-of-range values are clamped and raise no error: with 3 components, 10 becomes 2 and -5
  // becomes 0.
  Value = std::clamp(Value, 0, Integer(L.size()) - 1);
  if (Cur < 0 || Cur == Value)
    return;
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
}

void TComponent::SetSubComponent(bool IsSubComponent)
{
  if (IsSubComponent)
    FComponentStyle.Include(csSubComponent);
  else
    FComponentStyle.Exclude(csSubComponent);
}

TComponent* TComponent::FindComponent(const String& AName) const
{
  if (AName.isEmpty())
    return nullptr;
  // Small owners are searched one by one. From 32 components on, the first lookup builds a hash of
  // case-folded names, which Insert, Remove and SetName then keep up to date; it stays in use even
  // if the number falls again.
  constexpr std::size_t IndexFrom = 32;
  if (!FNameIndex && FComponents.size() >= IndexFrom) {
    auto* Self = const_cast<TComponent*>(this);
    Self->FNameIndex = std::make_unique<QHash<QString, TComponent*>>();
    for (TComponent* C : FComponents)
      Self->IndexName(C, true);
  }
  if (FNameIndex)
    return FNameIndex->value(AName.toCaseFolded(), nullptr);
  for (TComponent* C : FComponents)
    if (C->FName.compare(AName, Qt::CaseInsensitive) == 0)
      return C;
  return nullptr;
}

void TComponent::IndexName(TComponent* AComponent, bool Add)
{
  if (!FNameIndex || AComponent->FName.isEmpty())
    return;
  const QString Key = AComponent->FName.toCaseFolded();
  if (Add) {
    FNameIndex->insert(Key, AComponent);
    return;
  }
  // Names are unique within an owner (InsertComponent and SetName see to it).
  auto It = FNameIndex->find(Key);
  // Removed just when the entry really belongs to this component, so that one which was never
  // indexed cannot push out another under the same key.
  if (It != FNameIndex->end() && It.value() == AComponent)
    FNameIndex->erase(It);
}

// The checks come first, so a refused component stays with its old owner. An unnamed one cannot
// clash, since FindComponent returns null for an empty name.
void TComponent::InsertComponent(TComponent* AComponent)
{
  AComponent->ValidateContainer(this);
  // A component that arrives under a name already taken here is refused:
  // two of one name would make FindComponent and the streams ambiguous.
  if (TComponent* Same = FindComponent(AComponent->FName); Same && Same != AComponent)
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(AComponent->FName));
  if (AComponent->FOwner)
    AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning))
    AComponent->SetDesigning(true);
  // Sent last, when owner, name index and design state are all in place for the listeners to see.
  Notification(AComponent, opInsert);
}

// Ends the ownership without freeing the component: from here on the caller is responsible for it.
// Listeners are told while it still has its owner.
void TComponent::RemoveComponent(TComponent* AComponent)
{
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent)
{
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FNameIndex && !AComponent->FName.isEmpty() && !FNameIndex->contains(AComponent->FName.toCaseFolded()))
    IndexName(AComponent, true);
}

void TComponent::Remove(TComponent* AComponent)
{
  // From the end: a form frees its components newest first.
  auto It = std::find(FComponents.rbegin(), FComponents.rend(), AComponent);
  // A reverse iterator's base() is one element further on, so it is advanced first. For the last
  // component this gives end() - 1, the element to erase.
  if (It != FComponents.rend())
    FComponents.erase(std::next(It).base());
  IndexName(AComponent, false);
  AComponent->FOwner = nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName)
{
  // A change of case alone is let through without a search, because FindComponent ignores case and
  // would find the component itself.
  if (AComponent && CurName.compare(NewName, Qt::CaseInsensitive) != 0 && AComponent->FOwner == this &&
      FindComponent(NewName))
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

void TComponent::SetName(const String& NewName)
{
  if (FName == NewName)
    return;
  if (!NewName.isEmpty() && !IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  if (FOwner)
    FOwner->IndexName(this, false);
  SetNameInternal(NewName);
  if (FOwner && FOwner->FNameIndex && !FName.isEmpty() && !FOwner->FNameIndex->contains(FName.toCaseFolded()))
    FOwner->IndexName(this, true);
}

void TComponent::FreeNotification(TComponent* AComponent)
{
  if (!AComponent || AComponent == this)
    return;
  // Registered even under one owner: the owner frees its components without
  // telling the others, so a sibling would keep a pointer to a freed one.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  // The link is kept on both sides, so whichever component goes first can remove itself from the
  // other's list. Asking twice adds no second entry.
  auto& Theirs = AComponent->FFreeNotifies;
  if (std::find(Theirs.begin(), Theirs.end(), this) == Theirs.end())
    Theirs.push_back(this);
  FComponentState.Include(csFreeNotification);
  AComponent->FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
  RemoveNotification(AComponent);
  if (AComponent)
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent)
{
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
  if (FFreeNotifies.empty())
    FComponentState.Exclude(csFreeNotification);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
  // A component that is told of a removal gives up its link with the one removed. An override that
  // does not call the inherited method leaves that to the destructor of the other.
  if (Operation == opRemove && AComponent)
    RemoveFreeNotification(AComponent);
  // Owned components hear of it too; one of them may free others meanwhile.
  Integer I = ComponentCount() - 1;
  while (I >= 0) {
    FComponents[std::size_t(I)]->Notification(AComponent, Operation);
    --I;
    if (I >= ComponentCount())
      I = ComponentCount() - 1;
  }
}

String TComponent::GetNamePath() const
{
  return FName;
}

void TComponent::SetDesigning(bool Value, bool SetChildren)
{
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* C : FComponents)
      C->SetDesigning(Value, true);
}

// Marks this component alone, unlike SetAncestor, which passes its flag down to everything owned.
void TComponent::SetInline(bool Value)
{
  if (Value)
    FComponentState.Include(csInline);
  else
    FComponentState.Exclude(csInline);
}

void TComponent::SetAncestor(bool Value)
{
  if (Value)
    FComponentState.Include(csAncestor);
  else
    FComponentState.Exclude(csAncestor);
  for (TComponent* C : FComponents)
    C->SetAncestor(Value);
}

void TComponent::Loaded()
{
  FComponentState.Exclude(csLoading);
}

void TComponent::ReadState(TReader& Reader)
{
  Reader.ReadData(this);
}

void TComponent::WriteState(TWriter& Writer)
{
  Writer.WriteData(this);
}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  // A root writes the components it owns that no parent writes.
  if (Root != this)
    return;
  for (TComponent* C : FComponents)
    if (!C->HasParent())
      Proc(C);
}
