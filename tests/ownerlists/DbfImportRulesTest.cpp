// The decisions of the owner-list import wizard, without a window or a
// database: which client-file column binds to which staging field, by name and
// by hand; the four buttons on each page; the options kept in the settings;
// the depository file's recoded classes; the text routines.
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "ownerlists/dbfimport/ImportBinding.h"
#include "ownerlists/dbfimport/ImportConvert.h"
#include "ownerlists/dbfimport/ImportOptions.h"
#include "ownerlists/dbfimport/ImportSource.h"
#include "ownerlists/dbfimport/ImportSteps.h"
#include "ownerlists/dbfimport/ImportTargets.h"
#include "ownerlists/dbfimport/ImportTexts.h"

#include "core/dbf/HalcUtil.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Staging fields as the database gives them.
std::vector<TImportColumn> ImportStagingFields()
{
    // The widths set the limits that the binding cases below work against: OwnerID holds 12
    // characters, so a 20-wide source column loses data and an 8-wide one fits. Kinds without a
    // text width carry 0.
    return {{QStringLiteral("OwnerID"), ftString, 12},   {QStringLiteral("TAX_TYPE"), ftInteger, 0},
            {QStringLiteral("QUANTITY"), ftString, 34},  {QStringLiteral("FIXDATE"), ftDateTime, 0},
            {QStringLiteral("Name"), ftString, 254},     {QStringLiteral("Docum"), ftString, 2}};
}

// Each row sets one file column against the six staging fields and binds twice on the same object,
// strictly and then relaxed. Names match regardless of case, so OWNERID finds OwnerID, and
// SourceOf returns the file's spelling.
TEST(DbfImportBinding, ColumnsBindByNameOnlyWhereTheirKindsAndWidthsFit)
{
    const struct
    {
        TImportColumn source;
        const char* target;
        // Expected after BindByName(true), which weighs kind and width: text of 12 fits OwnerID,
        // text of 20 does not. Numbers may go into the 34-wide QUANTITY text and a boolean into
        // the 2-wide Docum.
        bool strict;
        // Expected after BindByName(false), which gives way on width but not on kind: 20
        // characters now bind to the 12 of OwnerID, while text still does not bind to the integer
        // TAX_TYPE or the date FIXDATE.
        bool relaxed;
    } cases[] = {
        {{QStringLiteral("OWNERID"), ftString, 12}, "OwnerID", true, true},
        {{QStringLiteral("OWNERID"), ftString, 20}, "OwnerID", false, true},
        {{QStringLiteral("QUANTITY"), ftLargeint, 0}, "QUANTITY", true, true},
        {{QStringLiteral("QUANTITY"), ftFloat, 0}, "QUANTITY", true, true},
        {{QStringLiteral("TAX_TYPE"), ftString, 1}, "TAX_TYPE", false, false},
        {{QStringLiteral("TAX_TYPE"), ftFloat, 0}, "TAX_TYPE", true, true},
        {{QStringLiteral("FIXDATE"), ftDate, 0}, "FIXDATE", true, true},
        {{QStringLiteral("FIXDATE"), ftString, 10}, "FIXDATE", false, false},
        {{QStringLiteral("Docum"), ftBoolean, 0}, "Docum", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.name.toStdString() + " " + FieldTypeName(c.source.type).toStdString());
        TImportBinding binding;
        binding.SetTargets(ImportStagingFields());
        binding.SetSources({c.source});
        binding.BindByName(true);
        // An empty name from SourceOf means the field has no source.
        EXPECT_EQ(binding.SourceOf(QLatin1String(c.target)), c.strict ? c.source.name : QString());
        // The strict pass is not undone first, so a pair it bound must survive this call, and a
        // column it passed over must still be free to bind.
        binding.BindByName(false);
        EXPECT_EQ(binding.SourceOf(QLatin1String(c.target)), c.relaxed ? c.source.name : QString());
    }
}

// The comparison names come into play once the file is marked as the depository's, and from then
// on the strict argument no longer holds back a column that is too wide.
TEST(DbfImportBinding, TheDepositorysFileBindsThroughItsOwnNamesAndNeverStrictly)
{
    TImportBinding binding;
    binding.SetTargets(ImportStagingFields());
    // OWNER_ID is 20 wide against the 12 of OwnerID, so a strict width check would turn it away
    // even with its name resolved.
    binding.SetSources({{QStringLiteral("OWNER_ID"), ftString, 20}, {QStringLiteral("QTY"), ftFloat, 0},
                        {QStringLiteral("NAME"), ftString, 100}});
    // The callback goes from staging field to file column. An empty answer means the field has no
    // special name, and Name then still binds to NAME by its own.
    binding.SetCompareField([](const QString& target) {
        if (target == QLatin1String("OwnerID"))
            return QStringLiteral("OWNER_ID");
        return target == QLatin1String("QUANTITY") ? QStringLiteral("QTY") : QString();
    });
    binding.BindByName(true);
    // The callback is already set but the file is not marked yet, so OWNER_ID and QTY stay
    // unbound. A mapping entry reads staging field, equals sign, file column.
    EXPECT_EQ(binding.FieldMapping(), QStringList{QStringLiteral("Name=NAME")});
    binding.SetDbfFromDpo(true);
    // Strict is asked for again, yet the 20-wide OWNER_ID now binds to OwnerID. The mark set just
    // above makes the difference.
    binding.BindByName(true);
    EXPECT_EQ(binding.FieldMapping(), (QStringList{QStringLiteral("OwnerID=OWNER_ID"), QStringLiteral("QUANTITY=QTY"),
                                                   QStringLiteral("Name=NAME")}));
}

// With the warning on, a lossy pair raises a question and the answer decides. With it off, the
// pair binds silently. A pair that fits raises no question either way it could be answered.
TEST(DbfImportBinding, ABindingByHandThatLosesDataIsAskedAboutWhileTheWarningIsTicked)
{
    const struct
    {
        TImportColumn source;
        bool warn;
        // An answer is queued even for rows where nothing is asked. IDNO there, together with a
        // bound pair, shows that the answer was not consulted.
        int answer;
        // An integer counts as lossy for the 12-wide OwnerID although its size is 0, so the last
        // row is asked about; the 8-wide text is not.
        bool asked;
        bool bound;
    } cases[] = {
        {{QStringLiteral("CODE"), ftString, 20}, true, IDYES, true, true},
        {{QStringLiteral("CODE"), ftString, 20}, true, IDNO, true, false},
        {{QStringLiteral("CODE"), ftString, 20}, false, IDNO, false, true},
        {{QStringLiteral("CODE"), ftString, 8}, true, IDNO, false, true},
        {{QStringLiteral("CODE"), ftInteger, 0}, true, IDNO, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.size);
        RecordingMessageService messages;
        // Declared after the recorder, so it is destroyed first and the service is put back while
        // the recorder still exists.
        const ScopedMessageService scoped(messages);
        messages.Answer(c.answer);
        TImportBinding binding;
        binding.SetTargets(ImportStagingFields());
        binding.SetSources({c.source});
        EXPECT_EQ(binding.BindByHand(QStringLiteral("CODE"), QStringLiteral("OwnerID"), c.warn), c.bound);
        EXPECT_EQ(messages.Texts(),
                  c.asked ? QStringList{QStringLiteral("Возможна потеря данных при отображении полей.\r\nПродолжать?")}
                          : QStringList{});
        EXPECT_EQ(binding.SourceOf(QStringLiteral("OwnerID")), c.bound ? QStringLiteral("CODE") : QString());
    }
}

// A bound pair leaves both upper lists and becomes one row in the bottom list. The tests compare
// whole rows, so column order and wording matter.
TEST(DbfImportBinding, TheListsShowWhatIsUnboundOnEachSideAndTheBoundPairsBelow)
{
    TImportBinding binding;
    binding.SetTargets({{QStringLiteral("OwnerID"), ftString, 12}, {QStringLiteral("FIXDATE"), ftDateTime, 0}});
    binding.SetSources({{QStringLiteral("OWNERID"), ftString, 12}, {QStringLiteral("EXTRA"), ftFloat, 0}});
    binding.BindByName(true);
    // Columns are name, type name and size. The size 0 of a number is shown as an empty text, not
    // as 0.
    EXPECT_EQ(binding.LeftRows(), (QList<QStringList>{{QStringLiteral("EXTRA"), QStringLiteral("Число"), QString()}}));
    // The staging side has a fourth column, the field's description.
    EXPECT_EQ(binding.RightRows(), (QList<QStringList>{{QStringLiteral("FIXDATE"), QStringLiteral("Дата"), QString(),
                                                        QStringLiteral("Дата фиксации")}}));
    // Eight columns: the source's name, type and size, the arrow, then the target's name, type,
    // size and description.
    EXPECT_EQ(binding.BottomRows(),
              (QList<QStringList>{{QStringLiteral("OWNERID"), QStringLiteral("Строка"), QStringLiteral("12"),
                                   QStringLiteral("<——>"), QStringLiteral("OwnerID"), QStringLiteral("Строка"),
                                   QStringLiteral("12"), QStringLiteral("Код владельца")}}));
    // Bound columns are taken no more.
    EXPECT_FALSE(binding.BindByHand(QStringLiteral("OWNERID"), QStringLiteral("FIXDATE"), false));
}

TEST(DbfImportBinding, TypeNamesAndTheTargetFieldsDescriptions)
{
    // Several field types share one label. ftBCD has no label of its own here and reads as
    // unknown, although it is a numeric type.
    const std::pair<TFieldType, const char*> names[] = {
        {ftString, "Строка"}, {ftWideString, "Строка"}, {ftInteger, "Число"}, {ftFloat, "Число"},
        {ftLargeint, "Число"}, {ftBoolean, "Логический"}, {ftDate, "Дата"}, {ftDateTime, "Дата"},
        {ftBlob, "Мемо"}, {ftMemo, "Мемо"}, {ftBCD, "Не знаю"}};
    for (const auto& [type, name] : names)
        EXPECT_EQ(TImportBinding::TypeName(type), QString::fromUtf8(name)) << FieldTypeName(type).toStdString();
    // The count is fixed, so adding or removing a staging target means changing this number too.
    EXPECT_EQ(ImportTargets().size(), 62u);
    EXPECT_EQ(ImportFieldDescription(QStringLiteral("SEC_CLASS")), QStringLiteral("Тип ценной бумаги (SHAR|BOND|MFUN|RDRP)"));
    EXPECT_EQ(ImportFieldDescriptions().first(), QStringLiteral("OwnerID=Код владельца"));
}

// Next waits for a file on the first page and gives way to OK on the result page. OK is enabled
// once the conversion is done, and while one runs Back, OK and Cancel are all disabled, though OK
// stays visible.
TEST(DbfImportSteps, TheFourButtonsFollowThePageTheFileAndTheConversion)
{
    const struct
    {
        TImportPage page;
        bool file;
        bool converted;
        bool running;
        TImportButtons buttons; // back, next visible, next enabled, ok visible, ok enabled, cancel
    } cases[] = {
        {ipSelectFile, false, false, false, {false, true, false, false, false, true}},
        {ipSelectFile, true, false, false, {false, true, true, false, false, true}},
        {ipVisibleField, true, false, false, {true, true, true, false, false, true}},
        {ipViewResult, true, false, false, {true, false, false, true, false, true}},
        {ipViewResult, true, true, false, {true, false, false, true, true, true}},
        {ipViewResult, true, true, true, {false, false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        // Packs the row into one number for the trace: the three flags take the low bits, worth 4,
        // 2 and 1, and the page sits above them. The last row has all three set, adding 7.
        SCOPED_TRACE(int(c.page) * 8 + c.file * 4 + c.converted * 2 + c.running);
        EXPECT_TRUE(ImportButtons(c.page, c.file, c.converted, c.running) == c.buttons);
    }
    EXPECT_EQ(ImportPageCaption(ipVisibleField), QStringLiteral("Импорт информации о Списке владельцев - Отображение полей"));
}

TEST(DbfImportOptions, TheThreeOptionsReadBackAndAForeignValueReadsAsTheFirst)
{
    TParamStore store;
    // An empty store must give the defaults checked below: no substitution, FullReplace and
    // Replace.
    TImportOptions missing = TImportOptions::Read(store);
    EXPECT_FALSE(missing.substitutePayName);
    EXPECT_EQ(missing.listImportType, FullReplace);
    EXPECT_EQ(missing.shareholderImportType, Replace);
    TImportOptions chosen;
    chosen.substitutePayName = true;
    chosen.listImportType = AddToExistList;
    chosen.shareholderImportType = AddNew;
    chosen.Write(store);
    EXPECT_EQ(store.GetPBNS(QStringLiteral("SubstitutePayName")), QStringLiteral("yes"));
    // Options are stored as words, not as numbers, so renaming a stored word would make settings
    // already saved read as the default.
    EXPECT_EQ(store.GetPBNS(QStringLiteral("ListImportType")), QStringLiteral("AddToExistList"));
    const TImportOptions read = TImportOptions::Read(store);
    EXPECT_TRUE(read.substitutePayName);
    EXPECT_EQ(read.listImportType, AddToExistList);
    EXPECT_EQ(read.shareholderImportType, AddNew);
    // Stored values must match exactly: 1 is not taken for yes, Append is unknown, and addnew
    // differs from AddNew in case alone. All three fall back to the defaults.
    store.SetPBNS(QStringLiteral("SubstitutePayName"), QStringLiteral("1"));
    store.SetPBNS(QStringLiteral("ListImportType"), QStringLiteral("Append"));
    store.SetPBNS(QStringLiteral("ShareholderImportType"), QStringLiteral("addnew"));
    const TImportOptions foreign = TImportOptions::Read(store);
    EXPECT_FALSE(foreign.substitutePayName);
    EXPECT_EQ(foreign.listImportType, FullReplace);
    EXPECT_EQ(foreign.shareholderImportType, Replace);
}

TEST(DbfImportConversion, TheDepositorysClassesAndCategoriesAreRecoded)
{
    // Class names match regardless of case, in Cyrillic too. RDRP, already in the new form, comes
    // through unchanged.
    const struct
    {
        const char* secClass;
        const char* secCat;
        const char* newClass;
        const char* newCat;
    } cases[] = {{"акция", "ап", "SHAR", "PREF"}, {"Акция", "АО", "SHAR", "ORDN"}, {"облигация", "ап", "BOND", ""},
                 {"пай", "", "MFUN", ""},        {"RDRP", "x", "RDRP", ""}};
    for (const auto& c : cases) {
        const QString secClass = DpoSecurityClass(QString::fromUtf8(c.secClass));
        EXPECT_EQ(secClass, QString::fromUtf8(c.newClass)) << c.secClass;
        // The category depends on the recoded class, so the class must be converted first. The
        // same ап gives PREF for SHAR but an empty text for BOND.
        EXPECT_EQ(DpoSecurityCategory(QString::fromUtf8(c.secCat), secClass), QString::fromUtf8(c.newCat)) << c.secCat;
    }
}

TEST(DbfImportTexts, LastPosJoinTextsAndTextInList)
{
    // LastPos counts from 1 and returns where the last match ends, not where it starts: in xabyab
    // the last ab occupies 5 and 6, giving 6. No match gives 0.
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("xabyab")), 6);
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("xaby")), 3);
    EXPECT_EQ(LastPos(QStringLiteral("zz"), QStringLiteral("xaby")), 0);
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The number is the last index to include, counted from 0, so 1 joins two texts and -1 joins
    // none.
    EXPECT_EQ(JoinTexts(texts, 1, QStringLiteral(", ")), QStringLiteral("a, b"));
    EXPECT_EQ(JoinTexts(texts, -1, QStringLiteral(", ")), QString());
    EXPECT_TRUE(TextInList(QStringLiteral("b"), texts, 1));
    // The same inclusive bound applies to the search: c stands at index 2, past the limit of 1,
    // and is not found.
    EXPECT_FALSE(TextInList(QStringLiteral("c"), texts, 1));
}

TEST(DbfRequisiteCodes, TheClientFilesCodesTranslate)
{
    EXPECT_EQ(DbfCodes::TaxCategoryFromDbf(QStringLiteral("5"), QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(DbfCodes::NonresidentTypeFromDbf(QStringLiteral("5"), QStringLiteral("2")), QStringLiteral("01"));
    // The 5 is the second argument here but the first in the two calls above. With 2 it gives tax
    // type 2, with 1 it gives 6.
    EXPECT_EQ(DbfCodes::TaxTypeFromDbf(QStringLiteral("2"), QStringLiteral("5")), QStringLiteral("2"));
    EXPECT_EQ(DbfCodes::TaxCategoryFromDbf(QStringLiteral("5"), QStringLiteral("1")), QString());
    EXPECT_EQ(DbfCodes::NonresidentTypeFromDbf(QStringLiteral("5"), QStringLiteral("1")), QString());
    EXPECT_EQ(DbfCodes::TaxTypeFromDbf(QStringLiteral("1"), QStringLiteral("5")), QStringLiteral("6"));
    const QDate issued(2010, 1, 1);
    EXPECT_EQ(DbfCodes::DocTypeCodeFromDbf(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("RUS"),
                                           QStringLiteral("1"), QStringLiteral("45 06"), QStringLiteral("123456"), issued),
              QStringLiteral("21"));
    // Differs from the call above in the series alone: the digits 45 06 give 21, while a Roman
    // numeral with letters gives 00.
    EXPECT_EQ(DbfCodes::DocTypeCodeFromDbf(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("RUS"),
                                           QStringLiteral("1"), QStringLiteral("IV-АБ"), QStringLiteral("123456"), issued),
              QStringLiteral("00"));
    // The issue date decides between the two organisation codes: 30 June 2002 still gives STIC,
    // and the next day, 1 July, gives REGN.
    EXPECT_EQ(DbfCodes::DocTypeCodeFromDbf(QStringLiteral("6"), QStringLiteral("2"), QString(), QString(), QString(),
                                           QString(), QDate(2002, 6, 30)),
              QStringLiteral("STIC"));
    EXPECT_EQ(DbfCodes::DocTypeCodeFromDbf(QStringLiteral("6"), QStringLiteral("2"), QString(), QString(), QString(),
                                           QString(), QDate(2002, 7, 1)),
              QStringLiteral("REGN"));
    EXPECT_EQ(DbfCodes::AccountTypeFromDbf(QStringLiteral("2")), QStringLiteral("03"));
    EXPECT_EQ(DbfCodes::AccountTypeFromDbf(QStringLiteral("9")), QStringLiteral("01"));
    EXPECT_EQ(DbfCodes::DocTypeNameFromDbf(QStringLiteral("2"), QStringLiteral("00")),
              QStringLiteral("2 - Удостоверение личности"));
}

TEST(DbfImportSource, AFileInCp866ReadsRightAsDosAndLeavesNoCopyBehind)
{
    const TempDir dir;
    const QString path = dir.file(QStringLiteral("owners.dbf"));
    TDbfCreate create;
    create.CreateFields() = {QStringLiteral("NAME;C;20;0")};
    // The text is written in the DOS code page, which is why the icpDos row below reads it back
    // correctly.
    create.CreateTable(path, true, {{QStringLiteral("Привет")}});
    {
        // A header that names no code page, as the back office writes it.
        QFile file(path);
        // ReadWrite keeps the table's contents, where WriteOnly would truncate them. The enclosing
        // block closes the file, so the change is written out before the table is opened.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Byte 29 of a DBF header holds the language driver, which names the code page. With it
        // zeroed, the page passed by the caller has to decide.
        file.seek(29);
        file.write(QByteArray(1, '\0'));
    }
    const struct
    {
        TImportCodePage page;
        bool right;
    } cases[] = {{icpDos, true}, {icpWindows, false}, {icpDefault, false}};
    for (const auto& c : cases) {
        // The page value indexes the list of captions, so the list must keep the order of the
        // enum.
        SCOPED_TRACE(ImportCodePageItems().at(c.page).toStdString());
        QString error;
        // The path is passed in double quotes, which the function must strip; the calls further
        // down pass it bare.
        const std::unique_ptr<TDbfTable> table = OpenImportSource(QLatin1Char('"') + path + QLatin1Char('"'), c.page, error);
        ASSERT_TRUE(table) << error.toStdString();
        table->First();
        // A wrong code page is not an error: the table still opens, but its text does not match.
        EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString() == QStringLiteral("Привет"), c.right);
        // Checked while the table is still open, so a working copy beside the client's file would
        // show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("owners.dbf")});
    }
    QString error;
    EXPECT_FALSE(OpenImportSource(dir.file(QStringLiteral("none.dbf")), icpDos, error));
    // A missing file gives no table and no error text, unlike a damaged one, which must explain
    // itself.
    EXPECT_EQ(error, QString());
    const QString broken = dir.write(QStringLiteral("broken.dbf"), "not a table at all, not at all, no");
    for (const TImportCodePage page : {icpDefault, icpDos}) {
        EXPECT_FALSE(OpenImportSource(broken, page, error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("broken.dbf"), QStringLiteral("owners.dbf")}));
    EXPECT_EQ(ImportReadErrorText(QStringLiteral("a.dbf"), QStringLiteral("why")),
              QStringLiteral("Ошибка при чтении файла «a.dbf»\r\nwhy"));
}

} // namespace
