// The bases of an entry: the list, its item editor and the rules they share.
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/frames/OrderDocBases.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../directories/RequisiteListTestSupport.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

namespace {

// Checks how an entry's bases are named, edited and verified, from the bare text rules up to the
// list and its item editor on a database. The fixture replaces the dictionary's kinds with three
// known ones, two with a fixed name and one with a free name, and Bases stores rows for one
// document and opens them. The tests bind those rows to the list or directly to an editor, then
// compare the cells shown, the fields and the reported errors. Since both work on the dataset they
// are given, a change made in an editor can be read straight from the rows.
const QString kPairError = QStringLiteral("Некорректно заполнены поля \"Код вида договора/иного основания\", "
                                          "\"Наименование вида договора/иного основания\"");
const QString kLengthError = QStringLiteral(
    "Длина значения \"Наименование вида договора/иного основания\" не должна превышать 128 символов.");
const QString kNameRequired =
    QStringLiteral("Обязательное поле \"Наименование вида договора / иного основания\" должно быть заполнено");

// A kind is kept as a line "code=name", with "~" before the name when the kind leaves it free. A
// fixed kind shows its own name whatever the row says; a free kind shows the row's name, or the
// kind's when that is empty; an unknown code shows the row's name.
TEST(OrderDocBaseRulesTest, TheNameShownIsTheKindsUnlessTheKindLeavesItFree)
{
    // The carriage return and the line feed are replaced one by one, which is why "Иное" and
    // "основание" end up two blanks apart.
    const QStringList lines{DocBaseLine(QStringLiteral("DOG"), QStringLiteral("Y"), QStringLiteral("Договор")),
                            DocBaseLine(QStringLiteral("INO"), QStringLiteral("N"), QStringLiteral("Иное\r\nоснование")),
                            DocBaseLine(QStringLiteral("RSP"), QStringLiteral("Y"), QStringLiteral("Распоряжение 'А'"))};
    // Line breaks become blanks; apostrophes are shown as they are.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("DOG=Договор"), QStringLiteral("INO=~Иное  основание"),
                                  QStringLiteral("RSP=Распоряжение 'А'")}));
    struct Case
    {
        const char* code;
        const char* own;
        const char* shown;
    } cases[] = {
        {"DOG", "", "Договор"},
        {"DOG", "Своё", "Договор"},
        {"INO", "Соглашение о залоге", "Соглашение о залоге"},
        {"INO", "", "Иное  основание"},
        {"XXX", "Своё", "Своё"},
        {"XXX", "", ""},
        {"", "", ""},
        // A code that only begins like a kind's is another code.
        {"DO", "Своё", "Своё"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " / " << c.own);
        EXPECT_EQ(DocBaseDisplayName(lines, QString::fromUtf8(c.code), QString::fromUtf8(c.own)),
                  QString::fromUtf8(c.shown));
    }
}

TEST(OrderDocBaseRulesTest, TheOwnNameMayHave128Characters)
{
    // The letter takes two bytes in UTF-8, so accepting 128 of them shows that the limit counts
    // characters and not bytes.
    EXPECT_EQ(DocBaseNameLengthError(QString(128, QChar(0x044F))), QString());
    EXPECT_EQ(DocBaseNameLengthError(QString(129, QChar(0x044F))), kLengthError);
    // The PARTAD code is the first argument and the depository code the second. With either one
    // missing the pair is not judged, so the user does not get two errors for one empty field.
    EXPECT_EQ(DocBasePairError(QString(), QStringLiteral("DOG")), QString()) << "the required check reports it";
    EXPECT_EQ(DocBasePairError(QStringLiteral("AGRE"), QString()), QString());
}

// The kinds of the dictionary "BASE" on a copy of the program's database.
class OrderDocBasesTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that method, so it has to be
        // tested here before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The copied database may bring its own kinds. Removing them makes the lookups and record
        // counts depend on the three kinds below alone.
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'BASE'"));
        AddKind("DOG", "AGRE", "Договор", "Y");
        AddKind("INO", "OTHR", "Иное основание", "N");
        AddKind("RSP", "ORDR", "Распоряжение", "Y");
        m_docId = AddDocument(QStringLiteral("35"));
        // The list takes the document's id from these keys when it adds a row.
        keys.SetIndex(QStringLiteral("doc_id"), m_docId);
    }

    void AddKind(const char* kvbCode, const char* partadCode, const char* name, const char* fixedName)
    {
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) values ('BASE', "
                            "'%1', '%2', '%3', %4, 'Y', 'PARTAD', 'FRD_11_01', '%5', 'N')")
                 .arg(QString::fromUtf8(kvbCode), QString::fromUtf8(partadCode), QString::fromUtf8(name))
                 .arg(++m_order)
                 .arg(QString::fromUtf8(fixedName)));
    }

    struct TBase
    {
        const char* kvbCode;
        const char* partadCode;
        const char* docName = "";
    };

    int m_docId = 0;

    // The bases of the test's document, as a page opens them for its list.
    std::unique_ptr<TKVBBatchQuery> Bases(const std::vector<TBase>& bases)
    {
        // Empty codes and names become null through nullif. The document's id has the highest
        // marker although it stands second in the statement, because arg fills the lowest numbers
        // first and the id is passed last.
        for (const TBase& base : bases)
            Exec(QStringLiteral("insert into order_doc_bases (order_doc_base_id, doc_id, kvb_code, partad_code, "
                                "doc_name, ddoc_num, ddoc_date) values (%1, %5, nullif('%2', ''), nullif('%3', ''), "
                                "nullif('%4', ''), '15/2', '2026-03-01')")
                     .arg(++m_id)
                     .arg(Quoted(base.kvbCode), Quoted(base.partadCode), Quoted(base.docName))
                     .arg(m_docId));
        // The caller owns the rows, while lists and editors get a plain pointer. The tests
        // therefore declare the rows first, so that they are destroyed last.
        auto q = std::make_unique<TKVBBatchQuery>(db());
        // Ids grow with each insertion, so sorting by them keeps the rows in the order in which
        // the test listed them.
        q->SetSQLText(
            QStringLiteral("select * from order_doc_bases where doc_id = %1 order by order_doc_base_id").arg(m_docId));
        q->Open();
        return q;
    }

    static QString Quoted(const char* text)
    {
        // Only doubles the apostrophes; the surrounding quotes are already in the statement.
        return QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    }

    // The text of a row's cell as the grid shows it.
    static QString Shown(TfrmOrderDocBases& list, int row, const QString& field)
    {
        const TDataSetModel& model = *list.grid->DataSetModel();
        const QModelIndex index = model.index(row, model.ColumnOfField(field));
        // The name column is computed when it is painted, so the text has to be asked from the
        // column's delegate. The model alone would give the stored field.
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list.grid->itemDelegateForColumn(index.column()));
        if (!delegate)
            return index.data().toString();
        // initStyleOption is protected, so a local class makes it reachable with a using
        // declaration. The member pointer still belongs to QStyledItemDelegate, and as the method
        // is virtual the call reaches the delegate's own version.
        struct Open : QStyledItemDelegate
        {
            using QStyledItemDelegate::initStyleOption;
        };
        QStyleOptionViewItem option;
        (delegate->*&Open::initStyleOption)(&option, index);
        return option.text;
    }

    static QString Field(TDataSet& rows, const char* name)
    {
        return rows.FieldByName(QString::fromLatin1(name)).AsString();
    }

private:
    int m_order = 0;
    int m_id = 990000;
};

TEST_F(OrderDocBasesTest, TheNameColumnShowsTheFreeNameTheFixedNameOrTheOwnNameOfAnUnknownKind)
{
    // One row for each rule: a free kind with its own name, a fixed kind whose stored name must
    // not be shown, and a code that is not in the dictionary.
    auto rows = Bases({{"INO", "OTHR", "Договор залога"}, {"DOG", "AGRE", "Лишнее"}, {"ZZZ", "ZZZZ", "Своё"}});
    TfrmOrderDocBases list;
    list.SetIndexList(&keys);
    list.SetDataSet(rows.get());

    EXPECT_EQ(list.IDFieldName(), QStringLiteral("order_doc_base_id"));
    EXPECT_TRUE(list.DocBases().contains(QStringLiteral("INO=~Иное основание")));
    EXPECT_EQ(list.lbCaption->text(),
              QStringLiteral("Основанием для внесения записи по лицевому счету (счету депо) является:"));
    const QString name = QStringLiteral("doc_name");
    EXPECT_EQ(Shown(list, 0, name), QStringLiteral("Договор залога"));
    EXPECT_EQ(Shown(list, 1, name), QStringLiteral("Договор"));
    EXPECT_EQ(Shown(list, 2, name), QStringLiteral("Своё"));
    const TDataSetModel& model = *list.grid->DataSetModel();
    EXPECT_TRUE(list.grid->isColumnHidden(model.ColumnOfField(QStringLiteral("kvb_code"))));
    EXPECT_FALSE(list.grid->isColumnHidden(model.ColumnOfField(name)));

    // The encumbrance's layout: both codes shown, the name column hidden.
    list.ShowColumns({{QStringLiteral("partad_code"), QStringLiteral("Тип документа ПАРТАД")},
                      {QStringLiteral("kvb_code"), QStringLiteral("Тип документа КВБ")}});
    EXPECT_TRUE(list.grid->isColumnHidden(model.ColumnOfField(name)));
    EXPECT_TRUE(list.grid->isColumnHidden(model.ColumnOfField(QStringLiteral("ddoc_num"))));
    const int kvb = model.ColumnOfField(QStringLiteral("kvb_code"));
    EXPECT_FALSE(list.grid->isColumnHidden(kvb));
    // The position is the visual one. The depository code was named second in ShowColumns, so it
    // stands at index 1 wherever the model keeps the field.
    EXPECT_EQ(list.grid->horizontalHeader()->visualIndex(kvb), 1);
    EXPECT_EQ(model.headerData(kvb, Qt::Horizontal).toString(), QStringLiteral("Тип документа КВБ"));
    // The dialog's list is resized as it is laid out: the layout holds.
    list.show();
    list.resize(list.width() + 120, list.height());
    list.grid->resize(list.grid->width() + 100, list.grid->height());
    // Delivers the events that Qt has queued for the resizing, so that a late layout step has
    // already run when the columns are checked again.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(list.grid->isColumnHidden(model.ColumnOfField(name)));
    EXPECT_FALSE(list.grid->isColumnHidden(kvb));
    EXPECT_EQ(list.grid->horizontalHeader()->visualIndex(kvb), 1);
    EXPECT_EQ(model.headerData(kvb, Qt::Horizontal).toString(), QStringLiteral("Тип документа КВБ"));
}

TEST_F(OrderDocBasesTest, ABaseAddedThroughTheEditorTakesTheKeysAndBothCodes)
{
    auto rows = Bases({});
    TfrmOrderDocBases list;
    list.SetIndexList(&keys);
    list.SetDataSet(rows.get());
    // The action has to be registered before the button is clicked, because the click opens the
    // editor and returns only after it is closed.
    WhenShown<TfrmOrderDocBase>([](TfrmOrderDocBase& editor) {
        // Only the depository code is entered. The PARTAD code "AGRE" expected below has to come
        // from the kind.
        editor.edKVBCode->SetText(QStringLiteral("DOG"));
        TDataSet& row = *editor.DataSource()->DataSet();
        row.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QStringLiteral("7-З"));
        row.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(QDateTime(QDate(2026, 2, 1), QTime()));
    });

    list.bt_AddClick();

    // Fatal, because the fields read below need a current row.
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(Field(*rows, "kvb_code"), QStringLiteral("DOG"));
    EXPECT_EQ(Field(*rows, "partad_code"), QStringLiteral("AGRE"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("doc_id")).AsInteger(), m_docId);
    EXPECT_GT(rows->FieldByName(QStringLiteral("order_doc_base_id")).AsInteger(), 0);
    // No name was entered, yet the cell shows the kind's fixed one.
    EXPECT_EQ(Shown(list, 0, QStringLiteral("doc_name")), QStringLiteral("Договор"));
}

// The list's check reads every row through one editor and changes none.
TEST_F(OrderDocBasesTest, TheListsCheckReportsEachRowsFaultsAndLeavesTheRowsAsTheyAre)
{
    // The first row is correct although its stored name differs from the kind's, the second lacks
    // the name its free kind needs, and the third pairs "INO" with another kind's PARTAD code. Two
    // errors are therefore expected, in the order of the rows.
    auto rows = Bases({{"DOG", "AGRE", "Старое название"}, {"INO", "OTHR"}, {"INO", "AGRE", "Своё"}});
    TfrmOrderDocBases list;
    list.SetIndexList(&keys);
    list.SetDataSet(rows.get());

    EXPECT_FALSE(list.SyntaxCheck());
    EXPECT_EQ(Reported(), (QStringList{kNameRequired, kPairError}));
    rows->First();
    // An editable editor clears the own name of a fixed kind. The check has to read the same row
    // without that effect.
    EXPECT_EQ(Field(*rows, "doc_name"), QStringLiteral("Старое название"));
    rows->Last();
    EXPECT_EQ(Field(*rows, "partad_code"), QStringLiteral("AGRE"));
    EXPECT_FALSE(list.Modified());
}

TEST_F(OrderDocBasesTest, AReadOnlyListShowsItsRowWithoutChangingIt)
{
    // A fixed kind's own name would be cleared by an editable editor.
    auto rows = Bases({{"DOG", "AGRE", "Старое название"}});
    TfrmOrderDocBases list;
    list.SetIndexList(&keys);
    list.SetDataSet(rows.get());
    list.SetReadOnly(true);
    bool shown = false, readOnly = false;
    WhenShown<TfrmOrderDocBase>([&](TfrmOrderDocBase& editor) {
        shown = true;
        // One edit of each sort is looked at, a code edit and a plain one, since they report their
        // state through different methods.
        readOnly = editor.edKVBCode->ReadOnly() && editor.edDocNum->isReadOnly();
        // Then OK: what the editor did to the row would stay.
    });

    list.bt_EditClick();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(readOnly);
    // The editor was closed with OK, so any clearing done while it was being bound would have
    // stayed in the row.
    EXPECT_EQ(Field(*rows, "doc_name"), QStringLiteral("Старое название"));
    EXPECT_FALSE(list.Modified());
}

TEST_F(OrderDocBasesTest, AFixedNameIsDisabledAndClearedAFreeNameIsRequired)
{
    auto rows = Bases({{"DOG", "AGRE", "Лишнее"}, {"INO", "OTHR"}});
    {
        TfrmOrderDocBase editor;
        editor.SetDataSet(rows.get());
        EXPECT_TRUE(editor.edDocName->ReadOnly());
        // The surplus name is gone as soon as the row is bound, before the user does anything.
        EXPECT_EQ(Field(*rows, "doc_name"), QString());
        EXPECT_EQ(editor.lbPartad->text(), QStringLiteral("Договор"));
        EXPECT_TRUE(editor.SyntaxCheck());
        // With a fixed kind the empty name is no error, unlike with the free kind below.
        EXPECT_EQ(Reported(), QStringList());
    }
    // The cleared name is posted before the cursor moves on. The first editor is already gone by
    // then, so it cannot react to the next row.
    rows->Post();
    rows->Next();
    TfrmOrderDocBase editor;
    editor.SetDataSet(rows.get());
    EXPECT_FALSE(editor.edDocName->ReadOnly());
    EXPECT_FALSE(editor.SyntaxCheck());
    EXPECT_EQ(Reported(), QStringList{kNameRequired});
}

TEST_F(OrderDocBasesTest, EachCodeBringsTheOtherOfItsKind)
{
    // The row starts with both codes null, so each code that appears later was brought by the
    // other one.
    auto rows = Bases({{"", ""}});
    TfrmOrderDocBase editor;
    editor.SetDataSet(rows.get());
    // An unknown depository code leaves the own name disabled.
    EXPECT_TRUE(editor.edDocName->ReadOnly());

    // Typing a depository code fills the PARTAD code, and the name rule follows.
    editor.edKVBCode->SetText(QStringLiteral("INO"));
    EXPECT_EQ(Field(*rows, "partad_code"), QStringLiteral("OTHR"));
    // The row's change does not put the old code back over the one typed.
    EXPECT_EQ(editor.edKVBCode->Text(), QStringLiteral("INO"));
    EXPECT_EQ(Field(*rows, "kvb_code"), QStringLiteral("INO"));
    EXPECT_FALSE(editor.edDocName->ReadOnly());

    // A PARTAD code chosen in the dialog fills the depository code.
    editor.edPartadCode->SetText(QStringLiteral("ORDR"));
    ASSERT_TRUE(editor.edPartadCode->Found());
    // Setting the text does not say how the code was chosen, so the handler is called directly
    // with ccAfterDialog to act out a choice made in the dialog.
    editor.edPartadCodeCodeChange(editor.edPartadCode, ccAfterDialog);
    EXPECT_EQ(Field(*rows, "kvb_code"), QStringLiteral("RSP"));
    EXPECT_EQ(editor.edKVBCode->Text(), QStringLiteral("RSP"));
    EXPECT_EQ(editor.lbPartad->text(), QStringLiteral("Распоряжение"));
    EXPECT_TRUE(editor.edDocName->ReadOnly());

    // The depository code's lookup offers the kinds of the PARTAD code only.
    editor.edKVBCodeEnter();
    ASSERT_NE(editor.edKVBCode->DictionarySQL(), nullptr);
    editor.edKVBCode->DictionarySQLOpen();
    EXPECT_EQ(editor.edKVBCode->DictionarySQL()->RecordCount(), 1);
}

// Each case stores one row, gives it a name of the stated length and compares the whole list of
// errors, so an extra error fails as well as a missing one.
TEST_F(OrderDocBasesTest, TheCheckReportsAWrongPairAndAnOverlongName)
{
    struct Case
    {
        const char* name;
        TBase base;
        int nameLength;
        QStringList reported;
    } cases[] = {
        {"a known pair", {"INO", "OTHR"}, 128, {}},
        {"a name too long", {"INO", "OTHR"}, 129, {kLengthError}},
        {"an unknown depository code", {"ZZZ", "AGRE"}, 0, {kPairError}},
        {"another kind's PARTAD code", {"INO", "AGRE"}, 0, {kPairError}},
        // Apostrophes are values, never statement text.
        {"codes with apostrophes", {"I'O", "O'R"}, 0, {kPairError}},
        // The required checks report missing codes; the pair is not looked at.
        {"no codes", {"", ""}, 0,
         {QStringLiteral("Обязательное поле \"Код вида договора / иного основания\" должно быть заполнено"),
          kNameRequired}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors of the case before must not be counted again, and the rows it stored are deleted
        // next for the same reason.
        OrderSyntaxChecker().BeginChecking();
        Exec(QStringLiteral("delete from order_doc_bases where doc_id = %1").arg(m_docId));
        auto rows = Bases({c.base});
        rows->Edit();
        // The name is set through the dataset, so its length is not limited by what the edit would
        // let a user type. In the two cases of a wrong pair with a length of 0, the pair is the
        // only error reported and the missing name is not mentioned.
        rows->FieldByName(QStringLiteral("doc_name")).SetAsString(QString(c.nameLength, QLatin1Char('x')));
        TfrmOrderDocBase editor;
        editor.SetDataSet(rows.get());

        // The result has to agree with the list: true exactly when nothing was reported.
        EXPECT_EQ(editor.SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            if (info.Description == kPairError) {
                EXPECT_EQ(info.PageIndex, -1);
                // The base error type does not give the controls here, so the error is cast to the
                // type that holds them. The pair error has to point at one control only, the
                // PARTAD code, which is where the user is led.
                const auto* fault = dynamic_cast<const TDefaultErrorInfo*>(&info);
                ASSERT_NE(fault, nullptr);
                ASSERT_EQ(fault->ResponsibleControls().size(), 1);
                EXPECT_EQ(fault->ResponsibleControls().first(), editor.edPartadCode);
            }
        }
    }
}

// No kind has the code "A'B", so treating it as data gives an empty lookup, whereas an unquoted
// apostrophe would break the statement.
TEST_F(OrderDocBasesTest, ATypedPartadCodeWithAnApostropheNarrowsTheLookupToNothing)
{
    auto rows = Bases({{"", "A'B"}});
    TfrmOrderDocBase editor;
    editor.SetDataSet(rows.get());
    editor.edKVBCodeEnter();
    editor.edKVBCode->DictionarySQLOpen();
    EXPECT_EQ(editor.edKVBCode->DictionarySQL()->RecordCount(), 0);
    // "DOG" exists in the dictionary but not among the kinds of "A'B", so the narrowed lookup must
    // not find it.
    editor.edKVBCode->SetText(QStringLiteral("DOG"));
    EXPECT_FALSE(editor.edKVBCode->Found());
}

} // namespace
