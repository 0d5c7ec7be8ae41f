// The identity and registration documents of a person: the list, its item
// editor and the rules they share.
#include "directories/requisites/PersonRegDoc.h"
#include "directories/requisites/PersonRegDocRules.h"
#include "directories/requisites/PersonRegDocs.h"

#include "core/Clock.h"
#include "core/data/DataSetModel.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "RequisiteListTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kFutureIssueDate =
    QStringLiteral("Значение поля \"Дата выдачи документа\" не может быть больше текущей даты");
const QString kChangeKindQuestion = QStringLiteral(
    "Изменение типа лица приведет к удалению всех удостоверяющих документов.\r\nИзменить тип лица?");
// The fixture's clock stands at noon of this day and the documents' dates are counted from it, so
// "tomorrow" in a case is 2026-06-16 whenever the tests run.
const QDate kToday(2026, 6, 15);

// The kinds and the clarifying name of a document type, without the database.
TEST(PersonRegDocRulesTest, TheTypeNameComesFromTheDictionaryUnlessTheTypeWantsTheRowsOwn)
{
    const QStringList lines{RegDocTypeLine(QStringLiteral("INDV"), QStringLiteral("21"), QStringLiteral("Паспорт"),
                                           QStringLiteral("N")),
                            RegDocTypeLine(QStringLiteral("INDV"), QStringLiteral("22"),
                                           QStringLiteral("Загранпаспорт"), QStringLiteral("Y"))};
    // The last argument decides the mark: with "N" a "~" stands between "=" and the name, meaning
    // that the row's own name is wanted, and with "Y" the name follows "=" directly.
    EXPECT_EQ(lines[0], QStringLiteral("INDV~21=~Паспорт"));
    EXPECT_EQ(lines[1], QStringLiteral("INDV~22=Загранпаспорт"));

    // The mark decides which name wins. Type 21 is marked, so "Паспорт моряка" replaces the
    // dictionary's name, which serves only when the row has none. Type 22 is not, so the row's
    // "Иное" is ignored. A type missing from the lines, such as 99, can show only what the row
    // holds.
    struct Case
    {
        const char* kind;
        const char* type;
        const char* own;
        const char* shown;
    } cases[] = {
        {"INDV", "21", "", "Паспорт"},
        {"INDV", "21", "Паспорт моряка", "Паспорт моряка"},
        {"INDV", "22", "Иное", "Загранпаспорт"},
        {"INDV", "99", "Своё название", "Своё название"},
        {"INDV", "99", "", ""},
        // The lines are the list's: another kind's list finds none of them.
        {"LEGL", "22", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.type << " / " << c.own);
        EXPECT_EQ(RegDocTypeDisplayName(lines, QString::fromUtf8(c.kind), QString::fromUtf8(c.type),
                                        QString::fromUtf8(c.own)),
                  QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(StrToRegDocType(QStringLiteral("LEGL")), rdtLegl);
    EXPECT_EQ(StrToRegDocType(QStringLiteral("INDV")), rdtIndv);
    // The match is case-sensitive. An unknown text is not kept either: it becomes rdtUnknow, which
    // turns back into an empty string.
    EXPECT_EQ(StrToRegDocType(QStringLiteral("indv")), rdtUnknow);
    EXPECT_EQ(RegDocTypeToStr(rdtUnknow), QString());
}

// The lengths the editor's edits take in each use.
TEST(PersonRegDocRulesTest, TheEditorsLengthsFollowItsMode)
{
    struct Case
    {
        // 32767 is QLineEdit's default maximum, so pemOrdinary puts no limit of its own on numbers
        // and series. The org and typeName lengths are each expected on both panels, the natural
        // person's and the legal entity's.
        TPersonEditMode mode;
        int place, indvNumber, indvSeries, leglNumber, leglSeries, org, typeName;
    } cases[] = {
        {pemOrdinary, 128, 32767, 32767, 32767, 32767, 254, 60},
        {pemForOrder, 128, 25, 16, 25, 16, 128, 60},
        {pemForPeredat, 128, 25, 16, 25, 16, 128, 254},
        {pemFor4RESTR08, 254, 20, 20, 30, 30, 254, 254},
        {pemForOrder62, 254, 20, 20, 30, 30, 254, 60},
    };
    TfrmPersonRegDoc editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Удостоверяющий документ"));
    // The editor is not shown in this test, so isVisible would be false for its panels whatever
    // their state; isHidden tells whether a panel itself was hidden. Until a kind is set, both
    // are.
    EXPECT_TRUE(editor.pIndv->isHidden());
    EXPECT_TRUE(editor.pLegl->isHidden());
    // Every mode is set after a longer one, so a length it keeps must come back.
    for (const TPersonEditMode previous : {pemFor4RESTR08, pemForOrder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " after " << previous);
            // From pemForOrder the ordinary number length has to return from 25 to 32767, and from
            // pemFor4RESTR08 the type name of pemForOrder has to return from 254 to 60.
            editor.SetMode(previous);
            editor.SetMode(c.mode);
            EXPECT_EQ(editor.edPlace->maxLength(), c.place);
            EXPECT_EQ(editor.edDocNumberIndv->maxLength(), c.indvNumber);
            EXPECT_EQ(editor.edDocSerIndv->maxLength(), c.indvSeries);
            EXPECT_EQ(editor.edDocNumberLegl->maxLength(), c.leglNumber);
            EXPECT_EQ(editor.edDocSerLegl->maxLength(), c.leglSeries);
            EXPECT_EQ(editor.edOrgIndv->maxLength(), c.org);
            EXPECT_EQ(editor.edOrgLegl->maxLength(), c.org);
            EXPECT_EQ(editor.edDocTypeNameIndv->maxLength(), c.typeName);
            EXPECT_EQ(editor.edLeglDocTypeName->maxLength(), c.typeName);
        }
    }
}

// The list and its editor on a copy of the program's database with the
// depository's document types of both kinds.
class PersonRegDocsTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Type 21 is the only one here whose fixed_name is "N", so it is the one that wants a
        // clarifying name in the row; the checks below rely on that.
        AddDocType("INDV", "21", "Паспорт", "N");
        AddDocType("INDV", "22", "Заграничный паспорт", "Y");
        AddDocType("LEGL", "OGRN", "Свидетельство ОГРН", "Y");
        AddDocType("LEGL", "REGN", "Свидетельство о регистрации", "Y");
        AddDocType("LEGL", "STIC", "Свидетельство о постановке на учет", "Y");
        AddDocType("LEGL", "LICN", "Лицензия", "Y");
        // The parent key handed to the lists; Docs inserts its rows for the same person 7.
        keys.SetIndex(QStringLiteral("person_id"), 7);
    }

    void AddDocType(const char* dictionary, const char* code, const char* name, const char* fixedName)
    {
        const QString dict = QString::fromUtf8(dictionary), kvbCode = QString::fromUtf8(code);
        // The database may already hold this type. Removing it first makes the name and the
        // fixed_name those of the test and leaves one row for the code.
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = '%1' and kvb_code = '%2'").arg(dict, kvbCode));
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version, fixed_name) values ('%1', '%2', '%2', '%3', "
                            "1, 'Y', 'PARTAD', 'FRD_11_01', '%4')")
                 .arg(dict, kvbCode, QString::fromUtf8(name), QString::fromUtf8(fixedName)));
    }

    // A document of person 7: its type, its date as days from today and its body.
    struct TDoc
    {
        const char* type;
        // Negative days lie in the past: the default -100 gives 2026-03-07, and 1 gives tomorrow.
        int days = -100;
        // Filled by default, so a document is refused for its missing body only in a case that
        // passes an empty string here.
        const char* org = "ОВД района";
        const char* typeName = "";
    };

    // Keys run from 990001 in the order of the documents, and the tests take row n for the n-th of
    // them. Each call starts from the same key, so a test that calls this once per case must first
    // delete person 7's rows.
    std::unique_ptr<TKVBBatchQuery> Docs(const std::vector<TDoc>& docs)
    {
        int id = 990000;
        for (const TDoc& doc : docs)
            Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                                "doc_ser, doc_num, doc_date, org, doc_type_name) values (%1, 7, 'O', '%2', '45 10', "
                                "'123456', '%3', '%4', '%5')")
                     .arg(++id)
                     .arg(QString::fromUtf8(doc.type), kToday.addDays(doc.days).toString(Qt::ISODate),
                          QString::fromUtf8(doc.org), QString::fromUtf8(doc.typeName)));
        return PersonRows(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id"));
    }

    // The list is given the addresses of keys and rows. Callers declare rows before the list, so
    // that the list, destroyed first, never outlives them.
    std::unique_ptr<TfrmPersonRegDocs> MakeList(TDataSet& rows, const QString& kind)
    {
        auto list = std::make_unique<TfrmPersonRegDocs>();
        list->SetIndexList(&keys);
        list->SetPersonType(QStringLiteral("O"));
        list->SetDataSet(&rows);
        list->SetRegDocType(kind);
        return list;
    }

    // The text of a row's cell as the grid shows it.
    static QString Shown(TfrmPersonRegDocs& list, int row, const QString& field)
    {
        // Reads a cell as the user sees it, because the shown type name may come from the column's
        // delegate and not from the field: a row with an empty doc_type_name can still show
        // "Паспорт".
        const TDataSetModel& model = *list.grid->DataSetModel();
        const int column = model.ColumnOfField(field);
        const QModelIndex index = model.index(row, column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list.grid->itemDelegateForColumn(column));
        if (!delegate)
            return index.data().toString();
        // The delegate's own text of the cell, as it paints it.
        struct Open : QStyledItemDelegate
        {
            using QStyledItemDelegate::initStyleOption;
        };
        // initStyleOption is protected, and the using-declaration in Open makes it nameable here.
        // The pointer still has the type of a QStyledItemDelegate member, so it can be applied to
        // a delegate that is no Open, and the call is virtual and reaches the delegate's own
        // override.
        QStyleOptionViewItem option;
        (delegate->*&Open::initStyleOption)(&option, index);
        return option.text;
    }

    QStringList Messages() const
    {
        return messages.Texts();
    }

    // The order of these two members matters: clock is built before clockScope takes it and
    // destroyed after it. As members they are in place before SetUp runs.
    ManualClock clock{QDateTime(kToday, QTime(12, 0))};
    ScopedClock clockScope{clock};
};

TEST_F(PersonRegDocsTest, TheTypesOfBothDictionariesAreListedUnderTheListsKindAndNameTheRows)
{
    auto rows = Docs({{"21", -100, "ОВД", "Паспорт моряка"}, {"22"}, {"21"}});
    auto list = MakeList(*rows, QStringLiteral("INDV"));

    EXPECT_TRUE(list->DocTypes().contains(QStringLiteral("INDV~21=~Паспорт")));
    // OGRN belongs to the LEGL dictionary but is listed with the prefix INDV, because the lines
    // carry the list's kind and not the dictionary they came from. The lookup of a name therefore
    // has to use the list's kind as well.
    EXPECT_TRUE(list->DocTypes().contains(QStringLiteral("INDV~OGRN=Свидетельство ОГРН")));
    EXPECT_EQ(Shown(*list, 0, QStringLiteral("doc_type_name")), QStringLiteral("Паспорт моряка"));
    EXPECT_EQ(Shown(*list, 1, QStringLiteral("doc_type_name")), QStringLiteral("Заграничный паспорт"));
    EXPECT_EQ(Shown(*list, 2, QStringLiteral("doc_type_name")), QStringLiteral("Паспорт"));
    EXPECT_EQ(list->lbCaption->text(), QStringLiteral("Удостоверяющие документы"));
    EXPECT_EQ(list->grid->model()->headerData(list->grid->DataSetModel()->ColumnOfField(QStringLiteral("doc_num")),
                                              Qt::Horizontal),
              QStringLiteral("Номер документа"));

    // A change of kind on a living list renews the prefixes of its lines too: the type that was
    // "INDV~21" is now "MIXD~21".
    list->SetRegDocType(QStringLiteral("MIXD"));
    EXPECT_EQ(list->lbCaption->text(), QStringLiteral("Удостоверяющие документы, свидетельства о регистрации и лицензии"));
    EXPECT_TRUE(list->Grouped());
    EXPECT_EQ(list->MaxEntries(), 2);
    EXPECT_TRUE(list->DocTypes().contains(QStringLiteral("MIXD~21=~Паспорт")));

    // The layout of a list that was shown is kept under the user's section when the list goes.
    list->show();
    // Lets the show and layout events be handled before the list is destroyed. The file is opened
    // only after the reset, since the layout is written when the list goes.
    QApplication::processEvents();
    list.reset();
    QFile layout(GetGridSettingsFileName());
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_TRUE(layout.readAll().contains(QStringLiteral("[GRDPERSONDOC_%1]").arg(userId).toUtf8()));
}

// A list never shown (the hidden editor of a check) was never laid out: it
// keeps no layout, so the list the user opens next shows its columns at
// their shares, and a kept layout stays as the list he saw left it.
TEST_F(PersonRegDocsTest, AListNeverShownKeepsNoLayout)
{
    auto rows = Docs({{"21"}});
    const auto numberWidth = [](TfrmPersonRegDocs& list) {
        return list.grid->columnWidth(list.grid->DataSetModel()->ColumnOfField(QStringLiteral("doc_num")));
    };
    // A missing file reads as empty, so the test for an absent section holds both without a file
    // and with a file that lacks the section.
    const auto kept = [] {
        QFile layout(GetGridSettingsFileName());
        return layout.open(QIODevice::ReadOnly) ? layout.readAll() : QByteArray();
    };
    const QByteArray section = QStringLiteral("[GRDPERSONDOC_%1]").arg(userId).toUtf8();
    // No layout kept yet (the file is the process's).
    QFile::remove(GetGridSettingsFileName());
    // Creates a list and destroys it at once, without a show in between; this is the step that
    // must leave nothing in the file.
    MakeList(*rows, QStringLiteral("INDV")).reset();
    EXPECT_FALSE(kept().contains(section));

    int seen = 0;
    {
        auto shown = MakeList(*rows, QStringLiteral("INDV"));
        // The list opened at the end gets the same size, otherwise the two column widths could not
        // be compared. A twelfth of 900 is 75, less what margins take, which stays above the bound
        // of 60.
        shown->resize(900, 300);
        shown->show();
        QApplication::processEvents();
        seen = numberWidth(*shown);
        // A twelfth of the width, not a twelfth of a width never laid out.
        EXPECT_GT(seen, 60);
    }
    // Read after the inner block has closed, when the shown list is gone and its layout is
    // written. The whole file is compared below, so a rewrite of any section by the unshown list
    // would be noticed.
    const QByteArray before = kept();
    ASSERT_TRUE(before.contains(section));
    MakeList(*rows, QStringLiteral("INDV")).reset();
    EXPECT_EQ(kept(), before);
    auto again = MakeList(*rows, QStringLiteral("INDV"));
    again->resize(900, 300);
    again->show();
    QApplication::processEvents();
    EXPECT_EQ(numberWidth(*again), seen);
}

// The list's check: every row through the editor of its own kind, then the
// count of each kind and type.
TEST_F(PersonRegDocsTest, TheListsCheckChecksEachRowAsItsKindAndCountsTheTypes)
{
    // An empty reported means that the check must pass; otherwise it must fail with exactly these
    // messages in this order. Two licences pass where two STIC documents do not, so repeating a
    // type is refused by type and not in general.
    struct Case
    {
        const char* name;
        const char* kind;
        // Only with this set is one of OGRN and REGN demanded, and not both. Without it a legal
        // entity's list holding nothing but licences passes.
        bool checkForOGRN;
        std::vector<TDoc> docs;
        QStringList reported;
    } cases[] = {
        {"one passport", "INDV", false, {{"22"}}, {}},
        {"two identity documents", "INDV", false, {{"22"}, {"22"}},
         {QStringLiteral("Для физического лица допускается указание только одного удостоверяющего документа")}},
        {"no document", "LEGL", false, {}, {QStringLiteral("Должен быть указан хотя бы один удостоверяющий документ")}},
        {"OGRN and REGN", "LEGL", true, {{"OGRN"}, {"REGN"}},
         {QStringLiteral("Указано одновременно два документа о присвоении ОГРН как с типом OGRN, так и REGN")}},
        {"neither OGRN nor REGN", "LEGL", true, {{"LICN"}},
         {QStringLiteral("Необходимо указать документ о присвоении ОГРН с типом OGRN или REGN")}},
        {"two STIC", "LEGL", false, {{"STIC"}, {"STIC"}},
         {QStringLiteral("Указано несколько документов с типом STIC")}},
        {"two licences", "LEGL", false, {{"LICN"}, {"LICN"}}, {}},
        {"no body", "LEGL", false, {{"LICN", -100, ""}},
         {QStringLiteral("Обязательное поле \"Полное наименование органа, осуществившего регистрацию\" должно быть "
                         "заполнено конкретным значением либо служебными кодами UKWN – значение не указано или OPEN – "
                         "значение не предусмотрено")}},
        {"a type that wants its name", "INDV", false, {{"21"}},
         {QStringLiteral("Для кода 21 поле \"Наименование типа документа\" обязательно к заполнению")}},
        // A date of tomorrow is wrong for the passport, not for the certificate.
        {"mixed, dated tomorrow", "MIXD", false, {{"22", 1}, {"OGRN", 1}}, {kFutureIssueDate}},
        {"mixed, certificate first", "MIXD", false, {{"OGRN", 1}, {"22", 1}}, {kFutureIssueDate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the collection of messages anew; otherwise Reported would still hold those of the
        // case before.
        OrderSyntaxChecker().BeginChecking();
        Exec(QStringLiteral("delete from person_reg_docs where person_id = 7"));
        auto rows = Docs(c.docs);
        auto list = MakeList(*rows, QString::fromUtf8(c.kind));
        list->SetCheckForOGRN(c.checkForOGRN);

        // In both mixed cases the two documents are dated 2026-06-16 and a single message is
        // expected. The kind a row is checked as follows from its type, not its position, so
        // putting the certificate first changes nothing.
        EXPECT_EQ(list->SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
    }
}

TEST_F(PersonRegDocsTest, AMixedPersonsFirstDocumentIsTheIdentityOneAndTheNextARegistration)
{
    auto rows = Docs({});
    auto list = MakeList(*rows, QStringLiteral("MIXD"));
    const auto add = [&](const char* type) {
        QString kind;
        bool indvShown = false;
        // The action is set up before the click, because bt_AddClick has the editor open and
        // closed again by the time it returns. The action fills the dataset row directly and not
        // through the edits, with a date a year back that passes the check of an identity
        // document.
        WhenShown<TfrmPersonRegDoc>([&](TfrmPersonRegDoc& editor) {
            kind = editor.RegDocTypeStr();
            // The editor is on screen at this point, so isVisible can be used, and it proves that
            // exactly the natural person's panel is shown.
            indvShown = editor.pIndv->isVisible() && !editor.pLegl->isVisible();
            TDataSet& row = *rows;
            row.FieldByName(QStringLiteral("doc_type")).SetAsString(QString::fromUtf8(type));
            row.FieldByName(QStringLiteral("doc_num")).SetAsString(QStringLiteral("77"));
            row.FieldByName(QStringLiteral("doc_date")).SetAsDateTime(QDateTime(kToday.addYears(-1), QTime()));
            row.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("Инспекция"));
        });
        list->bt_AddClick();
        return std::make_pair(kind, indvShown);
    };

    EXPECT_EQ(add("22"), std::make_pair(QStringLiteral("INDV"), true));
    EXPECT_EQ(add("OGRN"), std::make_pair(QStringLiteral("LEGL"), false));
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->State(), dsBrowse) << "each row is posted after its editor";
    // The action above does not set person_type, so the "O" comes from the list, which got it
    // through SetPersonType in MakeList.
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_EQ(rows->FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("O"));
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_FALSE(list->CanAdd()) << "a mixed person has two documents at most";
}

TEST_F(PersonRegDocsTest, AListOfAnUnknownKindSaysSoAndAddsNoRow)
{
    auto rows = Docs({});
    auto list = MakeList(*rows, QStringLiteral("ABCD"));
    // The message comes while the list is being set up, when MakeList gives it the kind, before
    // any button is pressed.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("В документе не указан тип лица!")});

    // A click on a disabled button does nothing in Qt, so the message expected next also shows
    // that the button stays enabled for an unknown kind. An empty kind differs: CanAdd is then
    // false.
    list->bt_Add->click();

    EXPECT_EQ(Messages().last(), QStringLiteral("Не задан тип лица (юридическое или физическое)"));
    EXPECT_EQ(rows->RecordCount(), 0);

    list->SetRegDocType(QString());
    EXPECT_FALSE(list->CanAdd());
}

TEST_F(PersonRegDocsTest, ChangingThePersonsKindAsksBeforeItRemovesTheDocuments)
{
    struct Case
    {
        const char* name;
        std::vector<TDoc> docs;
        const char* newKind;
        int answer; // 0: no question expected
        // False does not always mean that the user refused: asking for the kind the list already
        // has gives false too, without a question and with the rows kept.
        bool allowed;
        int rowsAfter;
    } cases[] = {
        {"No keeps them", {{"22"}}, "LEGL", IDNO, false, 1},
        {"Yes removes them", {{"22"}}, "LEGL", IDYES, true, 0},
        {"nothing to remove", {}, "LEGL", 0, true, 0},
        {"the same kind", {{"22"}}, "INDV", 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from person_reg_docs where person_id = 7"));
        // Each case records into a service of its own, so the count of messages below starts from
        // zero. It is declared before the scope that refers to it and so outlives it.
        RecordingMessageService answers;
        ScopedMessageService scope(answers);
        auto rows = Docs(c.docs);
        auto list = MakeList(*rows, QStringLiteral("INDV"));
        if (c.answer)
            answers.Answer(c.answer);

        EXPECT_EQ(list->CanChangeLeglOrIndv(QString::fromUtf8(c.newKind)), c.allowed);

        EXPECT_EQ(rows->RecordCount(), c.rowsAfter);
        // Fatal on purpose of the lines below: Messages()[0] may be read only when one message is
        // there. With the answer 0 the count must be zero, which proves that nothing was asked.
        ASSERT_EQ(answers.Messages().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(answers.Messages()[0].text, kChangeKindQuestion);
            // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading keeps
            // the documents.
            EXPECT_EQ(answers.Messages()[0].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        }
        EXPECT_EQ(list->RegDocType(), QStringLiteral("INDV")) << "the owner sets the new kind";
    }
}

TEST_F(PersonRegDocsTest, CopiedDocumentsTakeNewKeysTheParentsKeyAndThePersonCode)
{
    // The sources get the keys 990001 and 990002. Person 8 already has a document of its own,
    // 990100, so the test also shows what becomes of the rows that were in the target.
    auto source = Docs({{"OGRN"}, {"LICN"}});
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type) values "
                        "(990100, 8, 'DC', 'REGN')"));
    auto target = std::make_unique<TKVBBatchQuery>(db());
    target->SetSQLText(QStringLiteral("select * from person_reg_docs where person_id = 8 order by person_reg_doc_id"));
    target->Open();
    // Replaces the 7 set in SetUp, so that the copies are attached to person 8 and not to the
    // person they come from.
    keys.SetIndex(QStringLiteral("person_id"), 8);
    auto list = std::make_unique<TfrmPersonRegDocs>();
    list->SetIndexList(&keys);
    list->SetPersonType(QStringLiteral("DC"));
    list->SetDataSet(target.get());

    list->CopyDataFromDataSet(*source);
    // The copies are only in the target's memory until this call, and the queries below read the
    // table.
    target->UpdateBatch();

    // In PostgreSQL a text joined with null is null and string_agg skips nulls, so the old REGN
    // row, which has no org, would not appear in this result. The count that follows covers it:
    // its range includes 990100 as well as the two source keys.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(doc_type || ' ' || person_type || ' ' || org, ', ' order by "
                                    "doc_type) from person_reg_docs where person_id = 8"))
                  .toString(),
              QStringLiteral("LICN DC ОВД района, OGRN DC ОВД района"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from person_reg_docs where person_id = 8 and person_reg_doc_id "
                                    "between 990001 and 990100"))
                  .toInt(),
              0)
        << "the copies have keys of their own";
}

// The editor's own check: a natural person's document cannot be issued
// after today; a legal entity's registration may carry any date.
TEST_F(PersonRegDocsTest, AnIssueDateAfterTodayFailsOnlyANaturalPersonsDocument)
{
    // The pair 1 and 0 marks the boundary for a natural person: 2026-06-16 is refused and
    // 2026-06-15, today itself, is accepted.
    struct Case
    {
        const char* kind;
        const char* type;
        int days;
        QStringList reported;
    } cases[] = {
        {"INDV", "22", 1, {kFutureIssueDate}},
        {"INDV", "22", 0, {}},
        {"LEGL", "OGRN", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.days);
        OrderSyntaxChecker().BeginChecking();
        Exec(QStringLiteral("delete from person_reg_docs where person_id = 7"));
        auto rows = Docs({{c.type, c.days}});
        TfrmPersonRegDoc editor;
        editor.SetRegDocTypeStr(QString::fromUtf8(c.kind));
        editor.SetDataSet(rows.get());

        EXPECT_EQ(editor.RegDocType(), StrToRegDocType(QString::fromUtf8(c.kind)));
        EXPECT_EQ(editor.SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
    }
}

TEST_F(PersonRegDocsTest, TheEditorWantsTypeNumberDateAndBodyNamingTheServiceValues)
{
    // Only the keys and the person type are filled, so type, number, date and body are all
    // missing. The check does not stop at the first of them but reports all four in one pass.
    Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type) values (990001, 7, 'O')"));
    auto rows = PersonRows(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id"));
    TfrmPersonRegDoc editor;
    editor.SetRegDocTypeStr(QStringLiteral("LEGL"));
    editor.SetDataSet(rows.get());

    EXPECT_FALSE(editor.SyntaxCheck());
    // Begins with the quote that closes the field's name, so the texts it is added to below end
    // inside the quoted name.
    const QString codes = QStringLiteral("\" должно быть заполнено конкретным значением либо служебными кодами UKWN – "
                                         "значение не указано или OPEN – значение не предусмотрено");
    EXPECT_EQ(Reported(),
              (QStringList{QStringLiteral("Обязательное поле \"Тип документа\" должно быть заполнено"),
                           QStringLiteral("Обязательное поле \"Номер") + codes,
                           QStringLiteral("Обязательное поле \"Дата регистрации\" должно быть заполнено конкретным "
                                          "значением либо служебными датами 01.01.1900 – дата не указана или "
                                          "02.02.1900 – дата не предусмотрена"),
                           QStringLiteral("Обязательное поле \"Полное наименование органа, осуществившего "
                                          "регистрацию") + codes}));
    EXPECT_FALSE(editor.pLegl->isHidden());
    EXPECT_TRUE(editor.pIndv->isHidden());
    EXPECT_EQ(editor.edLeglDocType->CaptionDialog, QStringLiteral("Типы документов о регистрации юридического лица"));
    EXPECT_EQ(editor.edLeglDocType->MaxLength(), 4);
}

// The clarifying name follows the type in the editor: wanted by a type
// marked so, otherwise disabled and cleared.
TEST_F(PersonRegDocsTest, ATypeMarkedSoWantsItsClarifyingNameInTheEditor)
{
    // The first row's type wants a name and has none; the second has a name its type does not
    // want. Each gets an editor of its own, with the dataset moved to the second row in between.
    auto rows = Docs({{"21"}, {"22", -100, "ОВД", "Лишнее название"}});
    TfrmPersonRegDoc editor;
    editor.SetRegDocTypeStr(QStringLiteral("INDV"));
    editor.SetDataSet(rows.get());

    EXPECT_FALSE(editor.edDocTypeNameIndv->ReadOnly());
    EXPECT_FALSE(editor.SyntaxCheck());
    EXPECT_EQ(Reported(),
              QStringList{QStringLiteral("Для кода 21 поле \"Наименование типа документа\" обязательно к заполнению")});

    OrderSyntaxChecker().BeginChecking();
    rows->Next();
    TfrmPersonRegDoc second;
    second.SetRegDocTypeStr(QStringLiteral("INDV"));
    second.SetDataSet(rows.get());
    EXPECT_TRUE(second.edDocTypeNameIndv->ReadOnly());
    // The extra name is gone once the editor has taken the dataset, before SyntaxCheck runs.
    // Opening an editable row can thus change it, unlike the read-only case in the next test.
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("doc_type_name")).AsString().isEmpty());
    EXPECT_TRUE(second.SyntaxCheck());
    EXPECT_EQ(Reported(), QStringList());
}

TEST_F(PersonRegDocsTest, AReadOnlyListShowsItsRowInAReadOnlyEditor)
{
    auto rows = Docs({{"22", -100, "ОВД", "Название, которого тип не требует"}});
    auto list = MakeList(*rows, QStringLiteral("INDV"));
    list->SetReadOnly(true);
    bool readOnly = false, typeReadOnly = false;
    WhenShown<TfrmPersonRegDoc>([&](TfrmPersonRegDoc& editor) {
        readOnly = editor.edDocNumberIndv->ReadOnly();
        typeReadOnly = editor.edIndvDocType->ReadOnly();
        // The qualified name bypasses virtual dispatch, so the dialog closes as rejected without
        // going through an override of done.
        editor.QDialog::done(QDialog::Rejected);
    });

    list->bt_EditClick();

    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(typeReadOnly);
    // Type 22 does not want this name, and a writable editor would have cleared it on taking the
    // row. It has to survive here, and the list must not count as modified.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("doc_type_name")).AsString(),
              QStringLiteral("Название, которого тип не требует"))
        << "showing the row changes nothing";
    EXPECT_FALSE(list->Modified());
}

// An encumbrance party's identity document takes its type from "IDTP",
// limited to the natural persons' types.
TEST_F(PersonRegDocsTest, AnEncumbrancePartysTypeComesFromTheIdentityTypesOfIDTP)
{
    // Type 22 is now in both IDTP and INDV, while IDCD is in IDTP alone. That difference is what
    // the two lookups below tell apart.
    AddDocType("IDTP", "22", "Паспорт иностранного гражданина", "Y");
    AddDocType("IDTP", "IDCD", "Удостоверение личности", "Y");
    auto rows = Docs({{"22"}, {"IDCD"}});
    TfrmPersonRegDoc editor;
    editor.SetRegDocTypeStr(QStringLiteral("INDV"));
    editor.SetMode(pemForEncumbrance);
    editor.SetDataSet(rows.get());

    EXPECT_EQ(editor.edIndvDocType->CaptionDialog,
              QStringLiteral("Типы документов, удостоверяющих личность физического лица"));
    // Looks up the type of the current row, which is the first document's 22.
    EXPECT_TRUE(editor.edIndvDocType->Find()) << "a natural person's type of IDTP";
    editor.edIndvDocType->SetText(QStringLiteral("IDCD"));
    EXPECT_FALSE(editor.edIndvDocType->Find()) << "IDTP's own type that no natural person has";
}

} // namespace
