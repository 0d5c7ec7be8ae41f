/*
 * Checks, against a test database, the code edits that look up PARTAD dictionary entries and the
 * rule that makes a clarifying name required or disabled. The base fixture loads a small
 * dictionary, and its tests compare the SQL, columns and found names the setup functions give an
 * edit. The derived fixture binds two edits to one dataset row, so a test posts a code, runs the
 * rule, then reads the check collection, the edit's state and the row. The last test covers the
 * counterparty lookup, which needs the page and the name field but not the dictionary.
 */
#include "core/data/DataSet.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "EditingTestSupport.h"

#include <QLineEdit>

namespace {

// A dictionary TSTD of the test's own in the general set (at the version the
// union view reads) and one entry in the registrars' set that the general
// set lacks; B1 and O'K need a clarifying name, DD is the PARTAD code of two
// entries with different names.
class PartadCodeEditsTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal assertion inside the base SetUp returns from that function alone, so
        // control still arrives here. Without this test the inserts would run with no usable
        // database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The values the tests lean on are, in order, the dictionary, the kvb code, the PARTAD
        // code, the display value, the name returned for lookups by PARTAD code, a flag whose N
        // makes the clarifying name mandatory, and the display order; the last two are the schema
        // type and the version. Changing a display order changes the code lists expected below.
        AddPartadDicts({
            QStringLiteral("('TSTD', 'A1', 'A1', 'Первый', 'ONE', 'Y', 1, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('TSTD', 'B1', 'BB', 'Второй', 'OTHR', 'N', 2, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('TSTD', 'O''K', 'O''K', 'С апострофом', 'OTHR', 'N', 3, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('TSTD', 'D1', 'DD', 'Дубль один', 'NAME1', 'Y', 4, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('TSTD', 'D2', 'DD', 'Дубль два', 'NAME2', 'Y', 5, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('TSTD', 'R1', 'R1', 'Паевой', 'ONE', 'N', 6, 'Y', 'PARTAD_RCI', 'FRCI_08_02')"),
        });
    }

    // The edit's columns as "field caption width" lines.
    static QStringList ColumnsOf(const TCodeEdit& edit)
    {
        QStringList lines;
        // Both strings go in with one arg call and the width then fills the marker that is left,
        // giving for example "kvb_code Код -40".
        for (const TCodeEditColumn& column : edit.Columns)
            lines << QStringLiteral("%1 %2 %3").arg(column.FieldName(), column.Caption()).arg(column.Width());
        return lines;
    }

    // The codes the open directory lists, in its order.
    static QString Codes(TCodeEdit& edit)
    {
        QStringList codes;
        // This is the edit's own directory, not a copy, and the loop leaves it past the last row.
        // Check whatever depends on the row found by SetCodeStr before calling this. Field 0 is
        // the first selected column, so the same entry is listed as B1 when the kvb code comes
        // first and as BB when the PARTAD code does.
        TDataSet* directory = edit.DictionarySQL();
        for (directory->First(); !directory->Eof(); directory->Next())
            codes << directory->Fields(0).AsString();
        return codes.join(QLatin1Char(','));
    }

    // The page must be declared before its child widgets. Members are destroyed in reverse order,
    // so a child detaches from the page before the page goes; the other way round the page would
    // delete a member it did not allocate.
    QWidget page;
    QLineEdit name{&page};
};

// Runs one setup per code type and compares the whole SQL text, so even the doubled spaces count.
// The type decides which code comes first, and that column is the one the edit searches. With
// pctPartadCode the extra condition partad_code = kvb_code leaves A1 and O'K, because B1/BB, D1/DD
// and D2/DD differ; R1 is absent throughout as it belongs to the other schema type.
TEST_F(PartadCodeEditsTest, EachCodeTypeReadsItsCodeAndListsItsColumns)
{
    const QString from = QStringLiteral(" from v_partad_dicts_all_version pd where partad_dict_id in ('TSTD') ");
    const struct
    {
        TPartadCodeType type;
        QString sql;
        QStringList columns;
        QString codes;
    } cases[] = {
        {pctPartadCode,
         QStringLiteral("select   partad_code, display_value") + from
             + QStringLiteral("  and partad_code = kvb_code   order by display_order, partad_code, display_value"),
         {QStringLiteral("partad_code Код -40"), QStringLiteral("display_value Наименование -40")},
         QStringLiteral("A1,O'K")},
        {pctKvbCode,
         QStringLiteral("select   kvb_code, display_value") + from
             + QStringLiteral(" order by display_order, kvb_code, display_value"),
         {QStringLiteral("kvb_code Код -40"), QStringLiteral("display_value Наименование -40")},
         QStringLiteral("A1,B1,O'K,D1,D2")},
        {pctBoth,
         QStringLiteral("select   partad_code, display_value, kvb_code") + from
             + QStringLiteral(" order by display_order, partad_code, display_value, kvb_code"),
         {QStringLiteral("partad_code Код ПАРТАД -40"), QStringLiteral("display_value Наименование -40"),
          QStringLiteral("kvb_code Код КВБ -40")},
         QStringLiteral("A1,BB,O'K,DD,DD")},
        {pctBothKVB,
         QStringLiteral("select   kvb_code, display_value, partad_code") + from
             + QStringLiteral(" order by display_order, kvb_code, display_value, partad_code"),
         {QStringLiteral("kvb_code Код КВБ -40"), QStringLiteral("display_value Наименование -40"),
          QStringLiteral("partad_code Код ПАРТАД -40")},
         QStringLiteral("A1,B1,O'K,D1,D2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        TCodeEdit edit(&page);
        // A column left from an earlier setup must vanish, otherwise the comparison of columns
        // below would find an extra first line.
        AddCodeEditColumn(edit, QStringLiteral("earlier"), QStringLiteral("Прежняя"), 10);
        SetupPartadCodeEdit(edit, &name, QStringLiteral("Типы счетов"), QStringLiteral("TSTD"), 2,
                            QStringLiteral("PARTAD"), QString(), QString(), c.type, false, 4);
        EXPECT_EQ(edit.SQLText(), c.sql);
        EXPECT_EQ(ColumnsOf(edit), c.columns);
        EXPECT_EQ(edit.CaptionDialog, QStringLiteral("Типы счетов"));
        EXPECT_EQ(edit.MaxLength(), 4);
        EXPECT_EQ(edit.NameEdit(), &name);

        // The edit holds the first column's code and shows the second.
        edit.SetCodeStr(QStringLiteral("O'K"));
        EXPECT_TRUE(edit.Found());
        EXPECT_EQ(name.text(), QStringLiteral("С апострофом"));
        EXPECT_EQ(Codes(edit), c.codes);
        // The name field is shared by the cases and ends each one with this text, so the next case
        // passes its name check only if the lookup really refills it.
        edit.SetCodeStr(QStringLiteral("ZZ"));
        EXPECT_EQ(name.text(), QStringLiteral("Значение в справочнике не найдено"));
    }
}

// An empty schema type together with an empty version selects the union view, which holds both
// sets; that is why R1 is found here beside A1. The condition is pasted in after the dictionary
// filter as given, so the caller supplies its leading "and".
TEST_F(PartadCodeEditsTest, OnlyTheUnionViewAddsTheNoteForFundUnits)
{
    TCodeEdit edit(&page);
    SetupPartadCodeEdit(edit, &name, QString(), QStringLiteral("TSTD"), 2, QString(), QString(),
                        QStringLiteral("and kvb_code in ('A1', 'R1')"), pctKvbCode, false, 12);
    EXPECT_EQ(edit.SQLText(), QStringLiteral("select   kvb_code, display_value, dict_desc from v_partad_dicts_union "
                                             "where partad_dict_id in ('TSTD')  and kvb_code in ('A1', 'R1')  "
                                             "order by display_order, kvb_code, display_value"));
    EXPECT_EQ(ColumnsOf(edit), (QStringList{QStringLiteral("kvb_code Код -40"),
                                            QStringLiteral("display_value Наименование -40"),
                                            QStringLiteral("dict_desc Только для паев -20")}));
    edit.SetCodeStr(QStringLiteral("R1"));
    EXPECT_TRUE(edit.Found());
    // Read before Codes, which moves the directory off the R1 row.
    EXPECT_EQ(edit.DictionarySQL()->FieldByName(QStringLiteral("dict_desc")).AsString(), QStringLiteral("только для паев"));
    EXPECT_EQ(Codes(edit), QStringLiteral("A1,R1"));

    // The same kind of view named through a schema type reads no note.
    for (const QString& schemaType : {QStringLiteral("PARTAD"), QStringLiteral("PARTAD_RCI")}) {
        // The same edit is set up again on purpose: its three columns have to shrink to two.
        SetupPartadCodeEdit(edit, &name, QString(), QStringLiteral("TSTD"), 2, schemaType, QString(), QString(),
                            pctKvbCode, false, 12);
        EXPECT_FALSE(edit.SQLText().contains(QLatin1String("dict_desc"))) << schemaType.toStdString();
        EXPECT_EQ(edit.Columns.Count(), 2) << schemaType.toStdString();
    }
}

// Looks the same dictionary up through both utilities. By kvb code the display value comes back,
// so B1 gives "Второй"; by PARTAD code, or with pctBoth, the other name does, so BB gives "OTHR".
// An empty or unknown code, or one from the other set, gives an empty name and is not mandatory.
// DD is ambiguous between NAME1 and NAME2 and therefore gives an empty name too.
TEST_F(PartadCodeEditsTest, TheUtilitiesReadTheirOwnDictionarySet)
{
    EXPECT_EQ(&GetCodeEditUtil(), &GetCodeEditUtil());
    EXPECT_EQ(GetCodeEditUtil().GetDictCode(), QStringLiteral("PARTAD"));
    EXPECT_EQ(GetCodeEditUtilRCI().GetDictCode(), QStringLiteral("PARTAD_RCI"));

    const struct
    {
        TCodeEditUtilBase& util;
        TPartadCodeType type;
        const char* code;
        bool mandatory;
        const char* display;
    } cases[] = {
        {GetCodeEditUtil(), pctKvbCode, "A1", false, "Первый"},
        {GetCodeEditUtil(), pctKvbCode, "B1", true, "Второй"},
        // The apostrophe reaches the database as part of the value.
        {GetCodeEditUtil(), pctKvbCode, "O'K", true, "С апострофом"},
        {GetCodeEditUtil(), pctKvbCode, "X' or kvb_code <> '", false, ""},
        {GetCodeEditUtil(), pctKvbCode, "", false, ""},
        {GetCodeEditUtil(), pctKvbCode, "R1", false, ""},
        {GetCodeEditUtil(), pctPartadCode, "BB", true, "OTHR"},
        {GetCodeEditUtil(), pctBoth, "A1", false, "ONE"},
        // A PARTAD code of two entries with different names.
        {GetCodeEditUtil(), pctPartadCode, "DD", false, ""},
        {GetCodeEditUtilRCI(), pctKvbCode, "R1", true, "Паевой"},
        {GetCodeEditUtilRCI(), pctKvbCode, "B1", false, ""},
    };
    for (const auto& c : cases) {
        // The expected texts are narrow literals with Cyrillic letters, so they are decoded as
        // UTF-8 explicitly.
        const QString code = QString::fromUtf8(c.code);
        SCOPED_TRACE(c.util.GetDictCode().toStdString() + " " + c.code);
        EXPECT_EQ(c.util.IsPartadNameMandatory(QStringLiteral("TSTD"), code, QString(), c.type), c.mandatory);
        EXPECT_EQ(c.util.GetPartadDisplayValue(QStringLiteral("TSTD"), code, QString(), c.type),
                  QString::fromUtf8(c.display));
    }
    // A version reads the entries of that version only.
    EXPECT_EQ(GetCodeEditUtil().GetPartadDisplayValue(QStringLiteral("TSTD"), QStringLiteral("B1"),
                                                      QStringLiteral("FRD_11_01"), pctKvbCode),
              QStringLiteral("Второй"));
    EXPECT_EQ(GetCodeEditUtil().GetPartadDisplayValue(QStringLiteral("TSTD"), QStringLiteral("B1"),
                                                      QStringLiteral("FCDR_13_01"), pctKvbCode),
              QString());
}

// A page with a code edit over the dictionary and the clarifying name, both
// on one row of the page's dataset.
class PartadNameRuleTest : public PartadCodeEditsTest
{
protected:
    void SetUp() override
    {
        PartadCodeEditsTest::SetUp();
        // The same guard is needed again, since the return in the parent's SetUp does not stop
        // this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        data = MakeDataSet({QStringLiteral("acc_type"), QStringLiteral("acc_type_name")},
                           {{QStringLiteral("A1"), QStringLiteral("прежнее")}});
        code.SetDataSource(data.get(), QStringLiteral("acc_type"));
        description.SetDataSource(data.get(), QStringLiteral("acc_type_name"));
    }

    // The page's code becomes the value, the dataset browsing, and the rule runs.
    void ChooseCode(const QString& value)
    {
        // Posting matters: the rule then meets a dataset that is not in edit state and has to open
        // it itself if it wants to clear the name.
        data->Edit();
        data->FieldByName(QStringLiteral("acc_type")).SetAsString(value);
        data->Post();
        GetCodeEditUtil().OnChangePartadNameEnable(checks, code, QStringLiteral("TSTD"), &description, QString(),
                                                   pctKvbCode);
    }

    TCustomCheckItem* CheckOf(TCustomCheckType type) const
    {
        // The name's checks are filed under its field name and a type, and a negative index means
        // there is none. Fetch the item anew after each run of the rule, because a run can replace
        // the check, as going from B1 to A1 does.
        const int index = checks.GetCheckIndex(QStringLiteral("acc_type_name"), type);
        return index < 0 ? nullptr : static_cast<TCustomCheckItem*>(checks.GetCheck(index));
    }

    // The dataset and the checks are declared before the edits that work with them, so they are
    // destroyed after them.
    std::unique_ptr<TKVBClientDataSet> data;
    TCheckCollection checks;
    TDBCodeEdit code{&page};
    TkvbDBEdit description{&page};
    QLineEdit caption{&page};
};

// Code B1 carries the flag N, so the name becomes required, keeps its old value and is coloured.
// The message is built from the chosen code and the field's tooltip.
TEST_F(PartadNameRuleTest, AnEntryWithoutAFixedNameRequiresTheNameAndSaysForWhichCode)
{
    description.setToolTip(QStringLiteral("Уточнение типа счета"));
    ChooseCode(QStringLiteral("B1"));
    ASSERT_NE(CheckOf(ctRequired), nullptr);
    EXPECT_EQ(CheckOf(ctRequired)->ErrorStr(), QStringLiteral("Для кода B1 поле \"Уточнение типа счета\" обязательно к заполнению"));
    EXPECT_EQ(CheckOf(ctDisabled), nullptr);
    EXPECT_FALSE(description.ReadOnly());
    EXPECT_EQ(description.palette().color(QPalette::Base), RequiredFieldColour());
    EXPECT_EQ(data->FieldByName(QStringLiteral("acc_type_name")).AsString(), QStringLiteral("прежнее"));

    // Without a hint the field is called by its general name; the code is
    // named as it was chosen.
    description.setToolTip(QString());
    ChooseCode(QStringLiteral("O'K"));
    ASSERT_NE(CheckOf(ctRequired), nullptr);
    EXPECT_EQ(CheckOf(ctRequired)->ErrorStr(), QStringLiteral("Для кода O'K поле \"Наименование\" обязательно к заполнению"));
    // Two runs leave one check: the second replaces the message for B1 instead of adding to it.
    EXPECT_EQ(checks.Count(), 1);
}

TEST_F(PartadNameRuleTest, AFixedNameDisablesAndClearsTheNameEvenWhileBrowsing)
{
    // Starting from B1 puts a required check in place, so the step to A1 shows that it is removed
    // and not merely joined by the disabling one.
    ChooseCode(QStringLiteral("B1"));
    ChooseCode(QStringLiteral("A1"));
    EXPECT_EQ(CheckOf(ctRequired), nullptr);
    ASSERT_NE(CheckOf(ctDisabled), nullptr);
    EXPECT_EQ(CheckOf(ctDisabled)->Caption, QStringLiteral("Уточнение наименования справочника ПАРТАД"));
    EXPECT_EQ(checks.Count(), 1);
    EXPECT_TRUE(description.ReadOnly());
    EXPECT_NE(description.palette().color(QPalette::Base), RequiredFieldColour());
    EXPECT_EQ(data->FieldByName(QStringLiteral("acc_type_name")).AsString(), QString());

    // A dataset that refuses editing keeps its value.
    data->Cancel();
    ASSERT_EQ(data->FieldByName(QStringLiteral("acc_type_name")).AsString(), QStringLiteral("прежнее"));
    data->SetReadOnly(true);
    GetCodeEditUtil().OnChangePartadNameEnable(checks, code, QStringLiteral("TSTD"), &description, QString(),
                                               pctKvbCode);
    EXPECT_EQ(data->FieldByName(QStringLiteral("acc_type_name")).AsString(), QStringLiteral("прежнее"));
}

// The row still holds A1, whose fixed name would disable and clear the field if the edit were
// bound. With no field behind the code the rule leaves both the checks and the row alone.
TEST_F(PartadNameRuleTest, AnUnboundCodeEditChangesNothing)
{
    code.SetDataSource(nullptr, QString());
    GetCodeEditUtil().OnChangePartadNameEnable(checks, code, QStringLiteral("TSTD"), &description, QString(),
                                               pctKvbCode);
    EXPECT_EQ(checks.Count(), 0);
    EXPECT_EQ(data->FieldByName(QStringLiteral("acc_type_name")).AsString(), QStringLiteral("прежнее"));
}

TEST_F(PartadNameRuleTest, InitializingSetsTheEditUpChecksItsCodeAndAppliesTheNameRule)
{
    // The code is in the row before the edit is initialized, so the name "Второй" and the required
    // check expected below must come from the initialization itself, with no later change of code.
    data->Edit();
    data->FieldByName(QStringLiteral("acc_type")).SetAsString(QStringLiteral("B1"));
    data->Post();
    GetCodeEditUtil().InitializePartadCodeEdit(checks, code, QStringLiteral("Тип счета"), QStringLiteral("TSTD"),
                                               QStringLiteral("Типы счетов"), &caption, &description,
                                               QStringLiteral("FRD_11_01"));
    EXPECT_EQ(code.SQLText(),
              QStringLiteral("select   kvb_code, display_value from v_partad_dicts_version where schema_type = 'PARTAD' "
                             "and version = 'FRD_11_01' and partad_dict_id in ('TSTD')  order by display_order, "
                             "kvb_code, display_value"));
    EXPECT_EQ(code.MaxLength(), 12);
    EXPECT_EQ(code.CaptionDialog, QStringLiteral("Типы счетов"));
    EXPECT_EQ(caption.text(), QStringLiteral("Второй"));
    ASSERT_NE(CheckOf(ctRequired), nullptr);
    const int found = checks.GetCheckIndex(QStringLiteral("acc_type"), ctCodeEditFound);
    // Stops here on a missing check, as the index is used for access right after.
    ASSERT_GE(found, 0);
    EXPECT_EQ(static_cast<TCustomCheckItem*>(checks.GetCheck(found))->Caption, QStringLiteral("Тип счета"));

    // The form with columns and a condition, without a name field.
    TCheckCollection own;
    // A separate collection keeps the count at the end free of the checks added by the first call.
    TDBCodeEdit other(&page);
    other.SetDataSource(data.get(), QStringLiteral("acc_type"));
    GetCodeEditUtil().InitializePartadCodeEdit(
        own, other, QStringLiteral("Тип счета"), QStringLiteral("TSTD"), QStringLiteral("Типы счетов"), nullptr,
        {QStringLiteral("partad_code"), QStringLiteral("display_value")}, {QStringLiteral("Код"), QStringLiteral("Имя")},
        nullptr, QString(), QStringLiteral("and display_order < 3"), pctPartadCode, true);
    // The final true turns the query into "select distinct", and display_order leaves the sorting
    // with it, since a distinct query can sort only by what it selects. The condition still may
    // use display_order, and it follows the one that pctPartadCode adds.
    EXPECT_EQ(other.SQLText(), QStringLiteral("select distinct partad_code, display_value from v_partad_dicts_all_version "
                                              "pd where partad_dict_id in ('TSTD')   and partad_code = kvb_code and "
                                              "display_order < 3  order by partad_code, display_value"));
    EXPECT_EQ(own.Count(), 1);
}

// One person is an entrustor and no client, the other a client and no entrustor, which tells the
// two queries apart: the depository's own code lists the first alone, another participant's code
// lists both. An empty participant is treated like another participant.
TEST_F(PartadCodeEditsTest, CounterpartiesOfTheDepositoryOrOfAnotherParticipant)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, f_or_p, is_client, is_entrustor) values "
                        "('ENT000000991', 'Доверитель', 'U', 'N', 'Y'), ('CLI000000991', 'Клиент', 'F', 'Y', 'N')"));
    const struct
    {
        QString participant;
        QString sql;
        QString caption;
        bool clientListed;
    } cases[] = {
        {QStringLiteral("KVB000000000"), QStringLiteral("select * from q_contrag"), QStringLiteral("Филиалы и доверители"),
         false},
        {QStringLiteral("OWN000000001"), QStringLiteral("select * from q_CTOSD_contr"),
         QStringLiteral("Инвесторы / филиалы и доверители"), true},
        {QString(), QStringLiteral("select * from q_CTOSD_contr"), QStringLiteral("Инвесторы / филиалы и доверители"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.participant.toStdString());
        TDBCodeEdit edit(&page);
        // Both queries select everything, so the edit is told by field name which columns hold the
        // code and the name.
        edit.SetFieldCode(QStringLiteral("PERSON_CODE"));
        edit.SetFieldName(QStringLiteral("SHORT_NAME"));
        edit.SetNameEdit(&name);
        SetContragentDBCodeEditSql(edit, c.participant);
        EXPECT_EQ(edit.SQLText(), c.sql);
        EXPECT_EQ(edit.CaptionDialog, c.caption);
        edit.SetCodeStr(QStringLiteral("ENT000000991"));
        EXPECT_TRUE(edit.Found());
        EXPECT_EQ(name.text(), QStringLiteral("Доверитель"));
        EXPECT_EQ(edit.DictionarySQL()->FieldByName(QStringLiteral("f_or_p")).AsString(), QStringLiteral("U"));
        edit.SetCodeStr(QStringLiteral("CLI000000991"));
        EXPECT_EQ(edit.Found(), c.clientListed);
    }
}

} // namespace
