// LanguageTest.cpp: the library texts from their stored description and the
// language manager re-reading them from language files.
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/LanguageResManEh.h"

#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The ASSERT leaves only this helper when the file does not open; the calling test runs on.
// WriteOnly truncates, so writing the same path twice replaces the whole file, and F closes it on
// return, so the bytes can be read at once.
void WriteFile(const QString& Path, const QByteArray& Bytes)
{
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
}

// Tells how often it heard that the language changed.
class TListeningComponent : public TComponent, public ILanguageResourceLoadNotificationConsumer {
public:
  using TComponent::TComponent;
  void ResourceLanguageChanged() override { ++Heard; }
  Integer Heard = 0;
};

} // namespace

// The texts are read by property name through GetStrProp, so a renamed property fails here as well
// as a changed text. The object is shared by the tests in this file, which is why the ones that
// change it read the stored texts back before they end.
TEST(GridLibLanguageConsts, StoredRussianTexts)
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  ASSERT_EQ(T, GridLibLanguageConsts()) << "a single object";
  struct Case { const char* Property; const char* Text; };
  const Case Cases[] = {
    {"Language", "Russian"},
    {"ClearSelectedCells", "Очистить выделенные ячейки?"},
    {"PageOfPages", "Страница %d из %d"},
    {"FieldNameNotFound", "Имя поля '%s' не найдено"},
    {"FindDialogStringNotFoundMessage", "Строка \"%s\" не найдена."},
    {"STFilterListItem_CustomFilter", "(Условие...)"},
    {"QuoteIsAbsentEh", "Отсутствует кавычка: "},
    {"LeftBracketExpectedEh", "'(' пропущена: "},
    {"GridSelectionInfo_Sum", "Sum"},
    {"CellCountEh", "Cell Count"},
    {"DeleteMultipleRecordsQuestionEh", "Удалить %d выбранных записей?"},
    {"DuplicateVarNameEh", "Переменная с именем '%s' уже присутствует в Коллекции"},
    {"UnsupportedFieldTypeEh", "Неподдерживаемый тип (%s) для поля %s"},
    {"FindItemNameAllEh", "<Все>"},
    {"PlannerEndTimeBeforeStartTimeEh", "The EndTime is before the StartTime"},
    {"TodayEh", "Cегодня"},
    {"PrnDBGridEhSetupDialog_Margins", " &Отступы "},
    {"DBGridEhSimpleFilterDialog_OneCharWildcardInfo", "Знак \"_\" обозначает один любой знак"},
    {"DBGridEhSimpleFilterDialog_SeveralCharsWildcardInfo", "Знак \"%\" обозначает последовательность любых знаков"},
    {"PrintPageSetupDialog_PrNormalSize", "% от натуральной величины"},
    {"PrintPageSetupDialog_Center", "По центру"},
    {"MemoEditWin_Caption", ""},
    {"ValueNotInListEh", "Значение не найдено в списке: %s"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Property);
    EXPECT_EQ(GetStrProp(T, QString::fromLatin1(C.Property)), QString::fromUtf8(C.Text));
  }
  // The Latin C and the Cyrillic letter look alike on screen, so a retyped text could seem right
  // and still differ. This line pins the character itself.
  EXPECT_EQ(T->TodayEh().at(0), QLatin1Char('C')) << "a Latin capital C";
  EXPECT_EQ(T->Cut(), QStringLiteral("Вырезать"));
  EXPECT_EQ(T->Name(), QStringLiteral("GridLibLanguageConsts"));

  // Every property but the memo caption holds a text.
  Integer Filled = 0, Count = 0;
// The list macro applies this one to its names, and the token Name becomes the getter that is
// called. The two totals differ by one for MemoEditWin_Caption, the empty text in the table above.
// Adding a text to the list means raising both numbers.
#define COUNT_TEXT(Name) ++Count; Filled += T->Name().isEmpty() ? 0 : 1;
  GRIDLIB_LANGUAGE_TEXTS(COUNT_TEXT)
#undef COUNT_TEXT
  EXPECT_EQ(Count, 251);
  EXPECT_EQ(Filled, 250);
}

TEST(LanguageResourceManager, RereadsTextsFromALanguageFile)
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  TLanguageResourceManagerEh* M = LanguageResourceManagerEh();
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // The name is made of the base name, the language abbreviation and the extension. The file holds
  // three texts only, so the others show what a partial file leaves alone.
  WriteFile(Dir.filePath(QStringLiteral("GridLibLangConsts.DEU.dfm")),
            "object GridLibLanguageConsts: TGridLibLanguageConsts\n"
            "  Language = 'German'\n"
            "  Cut = 'Ausschneiden'\n"
            "  TodayEh = 'Heute'\n"
            "end\n");
  WriteFile(Dir.filePath(QStringLiteral("GridLibLangConsts.ENU.dfm")),
            "object GridLibLanguageConsts: TGridLibLanguageConsts\n  Language = 'English'\nend\n");
  WriteFile(Dir.filePath(QStringLiteral("GridLibLangConsts.QQQ.dfm")), "not a language\n");
  WriteFile(Dir.filePath(QStringLiteral("Other.RUS.dfm")), "x\n");

  // This has to come before LoadListOfAvailableLanguages: the DEU file already exists, but the
  // manager accepts only abbreviations in its loaded list.
  EXPECT_THROW(M->SetActiveLanguageAbbr(QStringLiteral("DEU")), Exception) << "before the list is loaded";
  // The folder is set first because the next call searches it for files with the given base name.
  M->SetResourceFolderPath(Dir.path());
  M->LoadListOfAvailableLanguages(QStringLiteral("GridLibLangConsts"));
  QStringList Found = M->LanguageList()->ToStringList();
  // Sorted so that the comparison does not depend on the order in which the files were found.
  Found.sort();
  EXPECT_EQ(Found, QStringList({QStringLiteral("DEU"), QStringLiteral("ENU")}))
      << "QQQ is no language, Other is another base name";
  EXPECT_EQ(M->GetNativeLanguageName(QStringLiteral("DEU")), QStringLiteral("Deutsch"));
  EXPECT_EQ(M->GetNativeLanguageName(QStringLiteral("QQQ")), QString());

  // A try block rather than EXPECT_THROW, because the message text is checked too. FRA is refused
  // since no file for it was in the folder when the list was loaded.
  try {
    M->SetActiveLanguageAbbr(QStringLiteral("FRA"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Language \"FRA\" is not supported"));
  }

  TListeningComponent Listener(nullptr);
  // The listener is a local object, so it has to be taken off the manager again before this test
  // ends. Its count goes to 1 with German, stays at 1 when German is set again, and reaches 2 with
  // English.
  M->AddChangeNotifyConsumer(&Listener, QStringLiteral("ENU"));
  const String RussianPaste = T->Paste();
  M->SetActiveLanguageAbbr(QStringLiteral("DEU"));
  EXPECT_EQ(T->Cut(), QStringLiteral("Ausschneiden"));
  EXPECT_EQ(T->TodayEh(), QStringLiteral("Heute"));
  EXPECT_EQ(T->Language(), QStringLiteral("German"));
  EXPECT_EQ(T->Paste(), RussianPaste) << "a text the file does not name stays";
  EXPECT_EQ(Listener.Heard, 1);

  // The same language again re-reads nothing, even when the file changed.
  WriteFile(Dir.filePath(QStringLiteral("GridLibLangConsts.DEU.dfm")),
            "object GridLibLanguageConsts: TGridLibLanguageConsts\n  Cut = 'Changed'\nend\n");
  M->SetActiveLanguageAbbr(QStringLiteral("DEU"));
  EXPECT_EQ(T->Cut(), QStringLiteral("Ausschneiden"));
  EXPECT_EQ(Listener.Heard, 1);

  M->SetActiveLanguageAbbr(QStringLiteral("ENU"));
  EXPECT_EQ(T->Language(), QStringLiteral("English"));
  EXPECT_EQ(T->Cut(), QStringLiteral("Ausschneiden")) << "kept: not in the English file";
  EXPECT_EQ(Listener.Heard, 2);
  M->DeleteChangeNotifyConsumer(&Listener);

  // A missing file changes nothing.
  QFile::remove(Dir.filePath(QStringLiteral("GridLibLangConsts.DEU.dfm")));
  // DEU is still in the list loaded earlier, so the call is not refused as FRA was. It finds no
  // file to read, and the English value from the previous switch remains.
  M->SetActiveLanguageAbbr(QStringLiteral("DEU"));
  EXPECT_EQ(T->Language(), QStringLiteral("English"));

  // Back to the stored texts.
  ASSERT_TRUE(ReadComponentResource(T, QStringLiteral("TGridLibLanguageConsts")));
  // Cut still held the German word up to here, so the Russian one proves that the stored texts
  // were read again. Later tests rely on this, as they use the same object.
  EXPECT_EQ(T->Cut(), QStringLiteral("Вырезать"));
}

TEST(LanguageResourceManager, StreamFormatsAndReadErrors)
{
  // The manager is local and starts without a language or a list, while the texts object is still
  // the shared one.
  TLanguageResourceManagerEh M;
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  // The length counts four control bytes and seven letters. The last hex escape ends before the g
  // because that is no hex digit; a word starting with a to f would be drawn into the escape.
  TBytesStream Garbage(QByteArray("\x01\x02\x03\x04garbage", 11));
  try {
    M.ReadComponentFromStream(T, &Garbage);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid stream format."));
  }

  // A property the component lacks: the application shows the error and
  // the read stops there; nothing passes on.
  QString Shown;
  // The handler writes to a local by reference, so it is removed right after the read, before
  // Shown goes out of scope.
  Application->OnException = [&](TObject*, Exception& E) { Shown = E.Message(); };
  TBytesStream Text(QByteArray("object GridLibLanguageConsts: TGridLibLanguageConsts\n"
                               "  Copy = 'Kopieren'\n  NoSuchText = 'x'\n  Paste = 'Einfuegen'\nend\n"));
  const String Paste = T->Paste();
  EXPECT_NO_THROW(M.ReadComponentFromStream(T, &Text));
  Application->OnException = nullptr;
  EXPECT_FALSE(Shown.isEmpty());
  // Copy stands before the unknown name in the text and Paste after it, so an unchanged Paste
  // shows where the reading ended.
  EXPECT_EQ(T->Paste(), Paste) << "reading stopped at the bad property";
  // Puts the stored texts back into the shared object after the partial read.
  ReadComponentResource(T, QStringLiteral("TGridLibLanguageConsts"));

  EXPECT_THROW(M.ReadComponentExternalResource(T, QStringLiteral("GridLibLangConsts")), Exception)
      << "ActiveLanguage is not defined";
}

TEST(LanguageResourceManager, AutoselectLanguage)
{
  TLanguageResourceManagerEh M;
  const String Russian = QStringLiteral("ru_RU");
  EXPECT_EQ(M.GetSuffixForLocale(Russian), QStringLiteral("RUS"));
  EXPECT_EQ(M.AutoselectLanguage(Russian), QString()) << "empty list";
  M.LanguageList()->Add(QStringLiteral("DEU"));
  // German alone is no answer for a Russian locale: neither the locale's own language nor English
  // is in the list.
  EXPECT_EQ(M.AutoselectLanguage(Russian), QString());
  M.LanguageList()->Add(QStringLiteral("ENU"));
  // English serves as the fallback once it is listed.
  EXPECT_EQ(M.AutoselectLanguage(Russian), QStringLiteral("ENU"));
  M.LanguageList()->Add(QStringLiteral("RUS"));
  // The locale's own language wins over English even though it was added last.
  EXPECT_EQ(M.AutoselectLanguage(Russian), QStringLiteral("RUS"));
  // A hyphen in the locale name works like the underscore, and the Austrian locale finds German.
  // English is in the list too, so this is a real match and not the fallback.
  EXPECT_EQ(M.AutoselectLanguage(QStringLiteral("de-AT")), QStringLiteral("DEU"));
  // The handler's answer replaces the automatic one. The call below passes no locale, and with the
  // handler set its result does not hang on the machine's settings.
  M.OnAutoselectLanguage = [](TObject*, String& Abbr) { Abbr = QStringLiteral("DEU"); };
  EXPECT_EQ(M.AutoselectLanguage(), QStringLiteral("DEU"));
}
