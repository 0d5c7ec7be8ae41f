// The encumbrances of an order on the program's database: the three tables
// held in memory until the page saves, the detail rows of each encumbrance,
// the pledge checks of a row and the dialog's cancel.
#include "EditingTestSupport.h"
#include "ProgramLogCapture.h"

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DataSetCache.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/EncumbranceForm.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

// Drives the encumbrance list frame and its edit dialog against documents inserted for each test,
// and compares what the frame holds in memory with what the tables contain. A test normally
// inserts rows with AddEncumbrance, loads them with Open, sets the order, account and section the
// rules depend on, and then checks, edits or deletes. Edits stay in the frame's three queries
// until FixChanges writes them, so Stored reads the tables while Held reads the memory. Dialog
// tests either run the real modal dialog through a timer or build the form directly and bind it to
// the list's current row.
const QString kPledgeeText =
    QStringLiteral("Должен быть указан либо Код залогодержателя, либо Тип лица, Наименование и Удостоверяющий документ");
// The tests compare these texts with " @-1" appended, because Reported adds the page index and the
// list reports its errors under kNoPage.
const QString kSectionCodeText =
    QStringLiteral("Депозитарный код залогодержателя не совпадает с кодом, указанным в коде раздела");

// Runs the action; when it shows a modal dialog, fill is called on it, then
// it is accepted or rejected; a dialog still open after that is rejected.
// True when one was shown.
bool WithDialog_EncumbrancesListTest(const std::function<void()>& action, bool accept, const std::function<void(QDialog&)>& fill = {})
{
    // Set by the timer's lambda and returned at the end, so a caller can tell an action that
    // opened a dialog from one that silently did nothing.
    bool shown = false;
    // A modal dialog runs its own event loop inside action, so the code after the call cannot
    // reach it. The timer is started first and its ticks are delivered by that inner loop, which
    // is where the dialog gets filled and closed.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // A later tick that still finds a modal dialog means that accepting did not close it, or
        // that another one opened. It is rejected so that action can return; otherwise the test
        // would hang instead of failing.
        if (shown) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
            return;
        }
        // Set before fill runs: if fill enters an event loop of its own, a tick arriving there
        // must not call fill a second time.
        shown = true;
        if (fill)
            fill(*dialog);
        // Both are virtual in QDialog, so a form that overrides them runs its own checks or
        // questions here, as it would for a user's button.
        accept ? dialog->accept() : dialog->reject();
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

// The frame is a member, so it is built before SetUp and destroyed after TearDown, outside the
// time the thread module is set. Work that needs the database therefore belongs in Open or in the
// tests, not in member initialisers. The two documents let a test show that rows of one do not
// leak into the other.
class EncumbrancesListTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // The documents below are created by SQL, so nothing may run when the base class has
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc = NewDocument();
        otherDoc = NewDocument();
        // PLED is allowed in orders 10, 16/1 and 36 for accounts of type TA1. FREE is accepted for
        // order 10 but with f_allow_in_order 0, so it needs no pledgee. The single limit ties TA1
        // and S1 to FREE, which makes PLED wrong there and leaves S2 without limits.
        Exec(QStringLiteral(
            "insert into account_types (account_type, description) values ('TA1', 'Тест') on conflict do nothing;"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('TA1', 'G1', 'Y');"
            "insert into pledge_accept_type (pledge_code, order_type_code, type_group_code, f_allow_in_order, in_use) "
            "values ('PLED', '10', 'G1', 1, 'Y'), ('PLED', '16/1', 'G1', 1, 'Y'), ('PLED', '36', 'G1', 1, 'Y'),"
            "  ('FREE', '10', 'G1', 0, 'Y');"
            "insert into pledge_limit (depo_acc_type_code, section_type_code, pledge_code, in_use) values "
            "  ('TA1', 'S1', 'FREE', 'Y')"));
    }

    // The key is taken from the returning clause, so the tests work with doc and otherDoc and do
    // not assume a number.
    int NewDocument()
    {
        return Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                     "doc_read, user_created) values (timestamp '2026-12-01 10:00:00', 'ORDER', '1', "
                                     "'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
            .toInt();
    }

    // An encumbrance of the document with one basis and, when a person type is
    // given, one identity document.
    void AddEncumbrance(int id, int docId, const QString& kind, const QString& pledCode = QString(),
                        const QString& indEnt = QString(), const QString& name = QString(), bool withDocument = false)
    {
        // An empty argument becomes SQL null, so leaving a parameter out stores a missing value
        // rather than an empty text. Quotes are doubled to keep a value within its literal.
        const auto text = [](const QString& value) {
            return value.isEmpty() ? QStringLiteral("null")
                                   : QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))
                                         + QLatin1Char('\'');
        };
        // The id serves as the key of the encumbrance and of its basis and is built into the
        // texts: id 3 gives K3 and N3, so a value shows which encumbrance it came from. The four
        // texts go in with one arg call, which replaces them in a single pass, so a percent sign
        // in a name is not taken for a placeholder.
        Exec(QStringLiteral("insert into encumbrances (encum_id, doc_id, encum_code, encum_pled_code, "
                            "encum_pled_ind_ent, encum_pled_name) values (%1, %2, %3, %4, %5, %6);"
                            "insert into encumbrances_bases (encum_base_id, encum_id, doc_id, eb_kvb_code, eb_ddoc_num) "
                            "values (%1, %1, %2, 'K%1', 'N%1')")
                 .arg(id)
                 .arg(docId)
                 .arg(text(kind), text(pledCode), text(indEnt), text(name)));
        // The flag alone decides this row, independently of the person type. The pledgee cases
        // rely on that to store a type without a document and a document without a type.
        if (withDocument)
            Exec(QStringLiteral("insert into encumbrances_reg_docs (encum_reg_doc_id, encum_id, doc_id, erd_doc_type, "
                                "erd_doc_num, erd_org) values (%1, %1, %2, 'PASS', 'D%1', 'ORG%1')")
                     .arg(id)
                     .arg(docId));
    }

    // Loads the document's rows into the frame. Rows a test wants to see must already be in the
    // tables.
    void Open(const QString& orderType = QStringLiteral("10"))
    {
        list->SetOrderType(orderType);
        // The doc_id index selects the document whose rows are read, so it is set before
        // SetDataSet opens them.
        list->IndexList()->SetIndex(QStringLiteral("doc_id"), doc);
        // Null means no dataset is handed in from outside; the frame then works on its own query,
        // which DataSet() returns.
        list->SetDataSet(nullptr);
    }

    // Rows of a table of a document, "encum_id:value" in key order.
    QString Stored(const QString& table, const QString& value, int docId) const
    {
        // The value may be an SQL expression. A null in it turns the whole concatenation null and
        // shows as "1:" with nothing after the colon, so a row is still visible. The outer
        // coalesce gives an empty string when the document has no rows at all.
        return Column(QStringLiteral("select coalesce(string_agg(encum_id || ':' || coalesce(%2::text, ''), ' ' "
                                     "order by encum_id), '') from %1 where doc_id = %3")
                          .arg(table, value)
                          .arg(docId));
    }

    // The encum_id of every row a detail query holds, filter off.
    static QString Held(TKVBBatchQuery& query)
    {
        // The detail queries hold the rows of the whole document and the filter narrows them to
        // one encumbrance. Switching it off shows what is really held; it is put back afterwards,
        // but the walk has moved the cursor.
        const bool filtered = query.Filtered();
        query.SetFiltered(false);
        QStringList ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("encum_id")).AsString();
        query.SetFiltered(filtered);
        return ids.join(QLatin1Char(' '));
    }

    // The check of the current row alone, as the list's check runs it.
    QStringList CheckCurrent()
    {
        // Empties the error list, so the result holds the errors of this row alone even when a
        // test calls this in a loop.
        OrderSyntaxChecker().BeginChecking();
        // Moving the list's cursor does not by itself bring the detail queries along. This call
        // turns them to the current row; without it the check could count another encumbrance's
        // identity documents.
        list->BeforeRecordSyntaxCheck();
        list->SyntaxCheckOneRecord();
        return Reported();
    }

    RecordingMessageService messages;
    // Declared after messages, which it refers to, and so destroyed before it. Questions the frame
    // asks are recorded and answered from there instead of opening a message box.
    ScopedMessageService messageScope{messages};
    QWidget page;
    // Owned by page through the Qt parent, so it must not be deleted here.
    TEncumbrancesListFrame* list = new TEncumbrancesListFrame(&page);
    int doc = 0;
    int otherDoc = 0;
};

TEST_F(EncumbrancesListTest, OpensTheDocumentsRowsAndShowsEachEncumbrancesDetails)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    AddEncumbrance(2, doc, QStringLiteral("FREE"));
    // Belongs to the other document and has a basis and an identity document too, so a query that
    // ignored doc_id would show up in the counts below.
    AddEncumbrance(3, otherDoc, QStringLiteral("PLED"), QString(), QStringLiteral("I"), QStringLiteral("Иванов"), true);
    Open();

    EXPECT_EQ(list->EncumCount(), 2);
    EXPECT_EQ(list->EncumID().toInt(), 1);
    EXPECT_EQ(list->EncumTypeCode(), QStringLiteral("PLED"));
    EXPECT_EQ(list->PledIndEnt(), QStringLiteral("J"));
    EXPECT_EQ(list->PledFullName(), QStringLiteral("Банк"));
    EXPECT_EQ(list->RegDocCount(), 1);
    // Visible rows and held rows differ on purpose: one basis passes the filter here, while Held
    // finds both bases of the document.
    EXPECT_EQ(list->OrderDocBasesQuery().RecordCount(), 1) << "the first encumbrance's basis only";
    EXPECT_EQ(list->OrderDocBasesQuery().FieldByName(QStringLiteral("kvb_code")).AsString(), QStringLiteral("K1"));
    EXPECT_EQ(Held(list->OrderDocBasesQuery()), QStringLiteral("1 2")) << "the other document's rows are not read";

    // The document columns come from the cached documents of each row.
    EXPECT_EQ(list->KVBCodeCertColumnGetText(1, QStringLiteral("doc_type")), QStringLiteral("PASS"));
    EXPECT_EQ(list->KVBCodeCertColumnGetText(1, QStringLiteral("org")), QStringLiteral("ORG1"));
    // Encumbrance 2 was added without an identity document, so its column text is empty rather
    // than that of the row before.
    EXPECT_EQ(list->KVBCodeCertColumnGetText(2, QStringLiteral("doc_num")), QString());
    list->DataSet().First();
    EXPECT_EQ(list->DataSet().FieldByName(QStringLiteral("doc_num")).DisplayText(), QStringLiteral("D1"));

    list->DataSet().Next();
    // After Next the details are stale until this call; then the count drops to 0 and the basis
    // changes from K1 to K2.
    list->BeforeRecordSyntaxCheck();
    EXPECT_EQ(list->RegDocCount(), 0);
    EXPECT_EQ(list->OrderDocBasesQuery().FieldByName(QStringLiteral("kvb_code")).AsString(), QStringLiteral("K2"));
}

TEST_F(EncumbrancesListTest, CaptionsAndPledgeeColumnsFollowTheOrderType)
{
    struct TCase
    {
        const char* order;
        bool pledgeeShown;
        const char* nameCaption;
        const char* orgCaption;
        const char* narrCaption;
    };
    // Order 16 stands next to 16/1 to show that the order type is compared as a whole: 16/1 alone
    // hides the pledgee columns, and a match on the first two characters would hide them for 16 as
    // well.
    const TCase cases[] = {
        {"16/1", false, "Наименование юр. лица/ ФИО физ. лица", "Орган, осуществивший выдачу/регистрацию",
         "Наименование обременения"},
        {"16", true, "Наименование юр. лица/ ФИО физ. лица", "Орган, осуществивший выдачу/регистрацию",
         "Наименование обременения"},
        {"10", true, "Наименование юр. лица/ ФИО физ. лица", "Орган, осуществивший выдачу/регистрацию",
         "Наименование обременения"},
        {"35", true, "Полное наименование залогодержателя", "Орган, (выдавший документ) осуществивший регистрацию",
         "Наименование вида обременения"},
    };
    AddEncumbrance(1, doc, QStringLiteral("PLED"));
    // Starts with the order whose captions differ, so the first case proves that the usual
    // captions are put back and not merely left from the start.
    Open(QStringLiteral("35"));
    const TDataSetModel* model = list->grid->DataSetModel();
    for (const TCase& c : cases) {
        list->SetOrderType(QString::fromUtf8(c.order));
        EXPECT_EQ(list->grid->GetFieldCaption(QStringLiteral("encum_pled_name")), QString::fromUtf8(c.nameCaption))
            << c.order;
        EXPECT_EQ(list->grid->GetFieldCaption(QStringLiteral("org")), QString::fromUtf8(c.orgCaption)) << c.order;
        EXPECT_EQ(list->grid->GetFieldCaption(QStringLiteral("encum_narr")), QString::fromUtf8(c.narrCaption))
            << c.order;
        for (const char* field : {"encum_pled_code", "encum_pled_name"})
            EXPECT_EQ(list->grid->isColumnHidden(model->ColumnOfField(QString::fromLatin1(field))), !c.pledgeeShown)
                << c.order << " " << field;
        // The key column stays hidden whatever the order; changing the pledgee columns must not
        // reveal it.
        EXPECT_TRUE(list->grid->isColumnHidden(model->ColumnOfField(QStringLiteral("encum_id"))));
    }
}

TEST_F(EncumbrancesListTest, ThePledgeeRuleByOrderType)
{
    struct TCase
    {
        const char* order;
        const char* kind;
        const char* pledCode;
        const char* indEnt;
        const char* name;
        bool document;
        bool error;
    };
    // Without a pledgee code, type, name and identity document are needed together, so cases 2 to
    // 4 leave out one each. A code alone is enough in case 5. FREE needs no pledgee because it is
    // not allowed in the order, 16/1 is exempt although PLED is allowed there, and 36 demands one.
    const TCase cases[] = {
        {"10", "PLED", "", "J", "Банк", true, false},
        {"10", "PLED", "", "", "Банк", true, true},
        {"10", "PLED", "", "J", "", true, true},
        {"10", "PLED", "", "J", "Банк", false, true},
        {"10", "PLED", "PC0000000001", "", "", false, false},
        {"10", "FREE", "", "", "", false, false},
        {"16/1", "PLED", "", "", "", false, false},
        {"36", "PLED", "", "", "", false, true},
    };
    // Ids are the cases' positions counted from 1. The second loop counts the same way, so id 4 is
    // the row of the fourth case.
    int id = 0;
    for (const TCase& c : cases) {
        ++id;
        AddEncumbrance(id, doc, QString::fromLatin1(c.kind), QString::fromLatin1(c.pledCode),
                       QString::fromLatin1(c.indEnt), QString::fromUtf8(c.name), c.document);
    }
    Open();
    // The account type leads to group G1, under which the fixture's rows are stored; without it
    // PLED would not be found as a pledge.
    list->SetAccountType(QStringLiteral("TA1"));
    // The pledgee's code always agrees with the section here.
    list->SetSectionCode(QStringLiteral("S1PC0000000001"));
    id = 0;
    for (const TCase& c : cases) {
        ++id;
        ASSERT_TRUE(list->DataSet().Locate(QStringLiteral("encum_id"), id));
        // The rows were opened once under order 10; the order type is changed for each case
        // without reading them again.
        list->SetOrderType(QString::fromLatin1(c.order));
        // Looks for one text among those reported, since for some orders the same row may also
        // break a rule about kinds that is not the subject here.
        EXPECT_EQ(CheckCurrent().contains(kPledgeeText + QStringLiteral(" @-1")), c.error)
            << id << ": order " << c.order << ", kind " << c.kind;
    }
}

TEST_F(EncumbrancesListTest, KindRulesOfSectionAccountAndBasis)
{
    // The pledgee code is given and agrees with the section code set below, so the pledgee rules
    // stay silent and the error list can be compared as a whole.
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QStringLiteral("PC0000000001"));
    Open();
    list->SetAccountType(QStringLiteral("TA1"));
    list->SetSectionType(QStringLiteral("S1"));
    list->SetSectionCode(QStringLiteral("S1PC0000000001"));
    // No basis rows are inserted for B7, so the kind is not accepted for it.
    list->SetBACOCode(QStringLiteral("B7"));
    const QString section = QStringLiteral(
        "Для типа счета \"TA1\" и типа раздела \"S1\" указан недопустимый вид обременения \"PLED\" @-1");
    const QString basis = QStringLiteral(
        "Для кода основания операции \"B7\" и операции \"10\" указан недопустимый вид обременения \"PLED\" @-1");
    // The comparison fixes the order too: the section error comes before the basis error. The
    // account rule adds nothing, because PLED is accepted for TA1 in order 10.
    EXPECT_EQ(CheckCurrent(), (QStringList{section, basis}));

    // Order 36 skips the section's limits; an account type the order does not
    // accept the kind for is named with the order.
    list->SetOrderType(QStringLiteral("36"));
    list->SetAccountType(QStringLiteral("TA9"));
    // The basis rule itself answers false for an empty code, yet no error is expected: the list's
    // check does not count a missing basis code as a refused one.
    list->SetBACOCode(QString());
    EXPECT_EQ(CheckCurrent(), QStringList{QStringLiteral("Для типа счета \"TA9\" и кода операции \"36\" указан "
                                                         "недопустимый вид обременения \"PLED\" @-1")});

    // An account and section type without limits accept every kind.
    list->SetOrderType(QStringLiteral("10"));
    list->SetAccountType(QStringLiteral("TA1"));
    list->SetSectionType(QStringLiteral("S2"));
    EXPECT_EQ(CheckCurrent(), QStringList());
}

TEST_F(EncumbrancesListTest, ThePledgeeCodeIsCharactersThreeToFourteenOfTheSectionCode)
{
    // The kind is FREE, which shows that the code is compared with the section even when the
    // encumbrance is not a pledge.
    AddEncumbrance(1, doc, QStringLiteral("FREE"), QStringLiteral("PC0000000001"));
    Open();
    struct TCase
    {
        const char* section;
        bool error;
    };
    // In S1PC0000000001 characters 3 to 14 are PC0000000001, which matches, and the XY after them
    // is ignored. The bare PC0000000001 fails since its third character starts the compared part,
    // leaving 0000000001. One digit fewer leaves PC000000000, and an empty section code matches no
    // pledgee code.
    const TCase cases[] = {
        {"S1PC0000000001", false}, {"S1PC0000000001XY", false}, {"PC0000000001", true},
        {"S1PC000000000", true},   {"", true},
    };
    for (const TCase& c : cases) {
        list->SetSectionCode(QString::fromLatin1(c.section));
        EXPECT_EQ(CheckCurrent().contains(kSectionCodeText + QStringLiteral(" @-1")), c.error) << c.section;
    }
}

TEST_F(EncumbrancesListTest, ChangesReachTheTablesOnlyWhenThePageSaves)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    Open();

    // A second encumbrance with a basis and a document, as the dialog makes them.
    TKVBBatchQuery& encumbrances = list->DataSet();
    // The rows are made by hand with fixed keys, so this test needs no counter list.
    encumbrances.Append();
    encumbrances.FieldByName(QStringLiteral("encum_id")).SetAsInteger(2);
    encumbrances.FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
    encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("FREE"));
    encumbrances.Post();
    // Turns the detail queries to the new encumbrance, so that the rows appended next belong to
    // the one being shown.
    list->IndexList()->SetIndex(QStringLiteral("encum_id"), 2);
    TKVBBatchQuery& bases = list->OrderDocBasesQuery();
    bases.Append();
    bases.FieldByName(QStringLiteral("encum_base_id")).SetAsInteger(2);
    // The link to the encumbrance is set here but doc_id is not: saving has to fill in the
    // document, or Stored would not find the row.
    bases.FieldByName(QStringLiteral("encum_id")).SetAsInteger(2);
    bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("NEWK"));
    // A null time with a valid date means midnight, so the stored date is the 30th with no time
    // part of interest.
    bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(QDateTime(QDate(2026, 11, 30), QTime()));
    bases.Post();
    TKVBBatchQuery& documents = list->PersonRegDocsQuery();
    documents.Append();
    documents.FieldByName(QStringLiteral("encum_reg_doc_id")).SetAsInteger(2);
    documents.FieldByName(QStringLiteral("encum_id")).SetAsInteger(2);
    documents.FieldByName(QStringLiteral("doc_type")).SetAsString(QStringLiteral("REGN"));
    documents.FieldByName(QStringLiteral("org")).SetAsString(QStringLiteral("Орган"));
    documents.Post();
    // Posting changes memory alone: the table still has just the basis inserted at the start.
    EXPECT_EQ(Stored(QStringLiteral("encumbrances_bases"), QStringLiteral("eb_kvb_code"), doc), QStringLiteral("1:K1"));

    // Writes the three queries to their tables. The details were edited as kvb_code, ddoc_date,
    // doc_type and org, and must land in eb_kvb_code, eb_ddoc_date, erd_doc_type and erd_org.
    list->FixChanges();
    EXPECT_EQ(Stored(QStringLiteral("encumbrances"), QStringLiteral("encum_code"), doc),
              QStringLiteral("1:PLED 2:FREE"));
    // Basis 1 has no date, so its concatenation is null and prints as "1:", while the new basis
    // shows both values.
    EXPECT_EQ(Stored(QStringLiteral("encumbrances_bases"), QStringLiteral("eb_kvb_code || '/' || eb_ddoc_date::date"),
                     doc),
              QStringLiteral("1: 2:NEWK/2026-11-30"))
        << "the detail rows take the document and their columns under the names they were read as";
    EXPECT_EQ(Stored(QStringLiteral("encumbrances_reg_docs"), QStringLiteral("erd_doc_type || '/' || erd_org"), doc),
              QStringLiteral("1:PASS/ORG1 2:REGN/Орган"));

    // A cancel drops what was not saved.
    encumbrances.First();
    encumbrances.Edit();
    encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("ZZZZ"));
    encumbrances.Post();
    // The changed code was posted but not saved. If the cancel left it pending, the FixChanges
    // after it would write ZZZZ to the table.
    list->CancelEdit();
    list->FixChanges();
    EXPECT_EQ(Stored(QStringLiteral("encumbrances"), QStringLiteral("encum_code"), doc),
              QStringLiteral("1:PLED 2:FREE"));
}

TEST_F(EncumbrancesListTest, ClearThenSaveLeavesNoRowsOfTheDocument)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    AddEncumbrance(2, doc, QStringLiteral("FREE"), QString(), QStringLiteral("I"), QStringLiteral("Петров"), true);
    AddEncumbrance(3, otherDoc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Иной"), true);
    Open();
    // Loading must not count as a change, otherwise the Modified test after Clear would prove
    // nothing.
    ASSERT_FALSE(list->Modified());

    list->Clear();
    EXPECT_TRUE(list->Modified());
    EXPECT_EQ(list->EncumCount(), 0);
    // Clear empties the memory; the deletions reach the three tables here, and must include the
    // detail rows that the filter was hiding.
    list->FixChanges();
    for (const char* table : {"encumbrances", "encumbrances_bases", "encumbrances_reg_docs"}) {
        EXPECT_EQ(Stored(QString::fromLatin1(table), QStringLiteral("doc_id"), doc), QString()) << table;
        // The other document's row survives, so the deletion is bound to the document and not to
        // whatever the tables hold.
        EXPECT_EQ(Stored(QString::fromLatin1(table), QStringLiteral("doc_id"), otherDoc),
                  QStringLiteral("3:%1").arg(otherDoc))
            << table;
    }
}

TEST_F(EncumbrancesListTest, DeletingAnEncumbranceTakesOnlyItsOwnDetails)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    AddEncumbrance(2, doc, QStringLiteral("FREE"), QString(), QStringLiteral("I"), QStringLiteral("Петров"), true);
    AddEncumbrance(3, doc, QStringLiteral("FREE"), QString(), QStringLiteral("I"), QStringLiteral("Сидоров"), true);
    Open();

    // The detail queries still show the first encumbrance's rows when the
    // second is deleted.
    ASSERT_TRUE(list->DataSet().Locate(QStringLiteral("encum_id"), 2));
    // The details to remove must be chosen by the id of the deleted row. Taking the rows the
    // queries currently show would delete K1 and keep K2.
    list->DeleteRecord();
    EXPECT_EQ(Held(list->OrderDocBasesQuery()), QStringLiteral("1 3"));
    EXPECT_EQ(Held(list->PersonRegDocsQuery()), QStringLiteral("1 3"));

    // An encumbrance without an id names no details: it deletes none.
    list->DataSet().Append();
    list->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("FREE"));
    list->DataSet().Post();
    // The row has no encum_id to match. Were a missing id treated as no condition, this would
    // remove the details of encumbrances 1 and 3.
    list->DeleteRecord();
    EXPECT_EQ(list->EncumCount(), 2);
    EXPECT_EQ(Held(list->OrderDocBasesQuery()), QStringLiteral("1 3"));
    EXPECT_EQ(Held(list->PersonRegDocsQuery()), QStringLiteral("1 3"));
    // Three bases were loaded and one was deleted. The grid's document columns are drawn from such
    // caches, so stale entries would still be displayed.
    EXPECT_EQ(list->DocBasesCache().RowCount(), 2) << "the caches follow the delete";

    list->FixChanges();
    EXPECT_EQ(Stored(QStringLiteral("encumbrances_bases"), QStringLiteral("eb_kvb_code"), doc),
              QStringLiteral("1:K1 3:K3"));
}

TEST_F(EncumbrancesListTest, CancellingTheDialogPutsBackTheBasesOfEveryEncumbrance)
{
    AddEncumbrance(1, doc, QStringLiteral("FREE"));
    AddEncumbrance(2, doc, QStringLiteral("FREE"));
    Open();
    ASSERT_TRUE(list->DataSet().Locate(QStringLiteral("encum_id"), 2));

    // The answer is given in advance, because the question comes up while the dialog is closing
    // inside bt_EditClick.
    messages.Answer(IDNO); // "Данные были изменены. Сохранить?"
    EXPECT_TRUE(WithDialog_EncumbrancesListTest([&] { list->bt_EditClick(); }, false, [&](QDialog& dialog) {
        auto* form = qobject_cast<TEncumbranceForm*>(&dialog);
        // On failure this leaves the lambda alone; the timer code then still rejects the dialog,
        // so the test ends.
        ASSERT_NE(form, nullptr);
        TDataSet& bases = *form->OrderDocBasesQuery();
        // The dialog edits the list's own query and not a copy, so its changes are in the list at
        // once and the cancel has to undo them.
        EXPECT_EQ(&bases, &list->OrderDocBasesQuery());
        EXPECT_EQ(bases.RecordCount(), 1) << "the dialog shows its encumbrance's basis";
        bases.First();
        bases.Edit();
        bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("CHNG"));
        bases.Post();
        bases.Append();
        bases.FieldByName(QStringLiteral("encum_base_id")).SetAsInteger(99);
        bases.FieldByName(QStringLiteral("encum_id")).SetAsInteger(2);
        bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("MORE"));
        bases.Post();
        // The rows were changed through the query, past the frame's controls, so the frame is told
        // explicitly that there is something to ask about.
        form->OrderDocBasesFrame->SetModified(true);
    }));

    TKVBBatchQuery& bases = list->OrderDocBasesQuery();
    // With the filter on, just encumbrance 2 would be seen. The restore must also keep the basis
    // of encumbrance 1, which the dialog did not show.
    bases.SetFiltered(false);
    QStringList rows;
    for (bases.First(); !bases.Eof(); bases.Next())
        rows << bases.FieldByName(QStringLiteral("encum_id")).AsString() + QLatin1Char(':')
                    + bases.FieldByName(QStringLiteral("kvb_code")).AsString();
    // K2 is back in place of CHNG and the appended MORE is gone, with no row doubled by the
    // restore.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1:K1"), QStringLiteral("2:K2")}));
}

TEST_F(EncumbrancesListTest, TheDialogsChecksFollowTheKindAndThePledgee)
{
    // The fixture inserts no acceptance row for OTHR, so it does not count as a pledge.
    AddEncumbrance(1, doc, QStringLiteral("OTHR"));
    AddEncumbrance(2, doc, QStringLiteral("PLED"));
    AddEncumbrance(3, doc, QStringLiteral("PLED"), QStringLiteral("PC0000000001"));
    Open();
    list->SetAccountType(QStringLiteral("TA1"));
    struct TCase
    {
        int id;
        const char* order;
        bool narrRequired;
        bool pledCodeDisabled;
        bool pledgeeDisabled;
    };
    const TCase cases[] = {
        {1, "10", true, true, true},    // not a pledge: no pledgee at all
        {2, "10", false, false, false}, // a pledge: code or person
        {2, "16/1", false, true, true}, // order 16/1 names no pledgee
        {3, "10", false, false, true},  // a pledgee code: no person
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(list->DataSet().Locate(QStringLiteral("encum_id"), c.id));
        list->SetOrderType(QString::fromLatin1(c.order));
        TfrmDirectoryItemBase* editor = new TEncumbranceForm(&page);
        // The form also has page as its parent, but is deleted at the end of each pass; Qt then
        // removes it from the parent, so it is not deleted twice.
        std::unique_ptr<TfrmDirectoryItemBase> owner(editor);
        // Passes the list's order and account settings to the form before the row is bound,
        // because the checks depend on both.
        list->UpdateEditDialog(editor);
        editor->SetDataSet(&list->DataSet());
        const TCheckCollection& checks = editor->Checks();
        EXPECT_EQ(checks.CheckIsDefine(QStringLiteral("encum_narr"), ctRequired), c.narrRequired) << c.id << c.order;
        // The description is either required or locked: a field the user must fill may not be
        // disabled at the same time.
        EXPECT_EQ(checks.CheckIsDefine(QStringLiteral("encum_narr"), ctDisabled), !c.narrRequired) << c.id << c.order;
        EXPECT_EQ(checks.CheckIsDefine(QStringLiteral("encum_pled_code"), ctDisabled), c.pledCodeDisabled)
            << c.id << c.order;
        // Row 3 separates the two conditions: its pledgee code locks the person's fields, while
        // the code field stays open so that it can be changed or emptied.
        EXPECT_EQ(checks.CheckIsDefine(QStringLiteral("encum_pled_name"), ctDisabled), c.pledgeeDisabled)
            << c.id << c.order;
        EXPECT_EQ(checks.CheckIsDefine(QStringLiteral("encum_pled_ind_ent"), ctDisabled), c.pledgeeDisabled)
            << c.id << c.order;
    }
}

TEST_F(EncumbrancesListTest, AListCheckReportsWithoutAPageForTheEmbeddingPage)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"));
    Open();
    list->SetAccountType(QStringLiteral("TA1"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(list->SyntaxCheck());
    EXPECT_TRUE(Reported().contains(kPledgeeText + QStringLiteral(" @-1"))) << Reported().join(QLatin1Char('\n')).toStdString();
    // The frame does not know which page it is embedded in, so its errors carry kNoPage and leave
    // the placing to the page around it.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        EXPECT_EQ(info.PageIndex, kNoPage) << info.Description.toStdString();
}

TEST_F(EncumbrancesListTest, APledgeeCodeRemovesTheIdentityDocumentAndLocksTheList)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    Open();
    list->SetAccountType(QStringLiteral("TA1"));
    TfrmDirectoryItemBase* editor = new TEncumbranceForm(&page);
    std::unique_ptr<TfrmDirectoryItemBase> owner(editor);
    list->UpdateEditDialog(editor);
    // The field assignments below need the dataset in edit state, so the row is opened for editing
    // before it is bound to the form.
    list->DataSet().Edit();
    editor->SetDataSet(&list->DataSet());
    auto& form = static_cast<TEncumbranceForm&>(*editor);
    TfrmPersonRegDocs& documents = *form.PersonRegDocsFrame;
    ASSERT_EQ(list->RegDocCount(), 1);
    EXPECT_FALSE(documents.ReadOnly());
    // With person type J and no pledgee code one identity document is wanted, of the kind for
    // legal entities.
    EXPECT_EQ(documents.MinEntries(), 1);
    EXPECT_EQ(documents.RegDocType(), QStringLiteral("LEGL"));

    list->DataSet().FieldByName(QStringLiteral("encum_pled_code")).SetAsString(QStringLiteral("PC0000000001"));
    // Setting the field does not pass through the code editor, so its change handler is called
    // directly, as after a choice in a dialog.
    form.PledCodeEditCodeChange(ccAfterDialog);
    EXPECT_EQ(list->RegDocCount(), 0) << "the document given goes";
    EXPECT_TRUE(documents.ReadOnly());
    // The minimum must drop together with the lock: a read-only list that still wanted one
    // document could not be completed.
    EXPECT_EQ(documents.MinEntries(), 0);
    EXPECT_TRUE(form.Checks().CheckIsDefine(QStringLiteral("encum_pled_name"), ctDisabled));

    list->DataSet().FieldByName(QStringLiteral("encum_pled_code")).SetAsString(QString());
    form.PledCodeEditCodeChange(ccAfterDialog);
    EXPECT_FALSE(documents.ReadOnly());
    EXPECT_EQ(documents.MinEntries(), 1) << "one document is wanted again";
    EXPECT_FALSE(form.Checks().CheckIsDefine(QStringLiteral("encum_pled_name"), ctDisabled));
    // Ends the edit while the form still exists; owner deletes it after this line.
    list->DataSet().Cancel();
}

TEST_F(EncumbrancesListTest, ChangingThePersonTypeWithADocumentAsksAndARefusalKeepsTheType)
{
    AddEncumbrance(1, doc, QStringLiteral("PLED"), QString(), QStringLiteral("J"), QStringLiteral("Банк"), true);
    Open();
    list->SetAccountType(QStringLiteral("TA1"));
    TfrmDirectoryItemBase* editor = new TEncumbranceForm(&page);
    std::unique_ptr<TfrmDirectoryItemBase> owner(editor);
    list->UpdateEditDialog(editor);
    list->DataSet().Edit();
    editor->SetDataSet(&list->DataSet());
    auto& form = static_cast<TEncumbranceForm&>(*editor);
    editor->show();
    QRadioButton* natural = nullptr;
    // The button is found by its caption, so a changed caption stops the test at the assertion
    // below.
    for (QRadioButton* button : form.PledIndEntRadioGroup->findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("Физическое лицо"))
            natural = button;
    ASSERT_NE(natural, nullptr);

    messages.Answer(IDNO);
    natural->click();
    // Exactly one question: setting the choice back to J after the refusal must not set off the
    // change handler and ask again.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().back().text,
              QStringLiteral("Изменение типа лица приведет к удалению всех удостоверяющих документов.\r\nИзменить тип "
                             "лица?"));
    EXPECT_EQ(list->PledIndEnt(), QStringLiteral("J"));
    // The field and the control are tested apart, since restoring one and not the other would show
    // a type that is not the stored one.
    EXPECT_EQ(form.PledIndEntRadioGroup->Value(), QStringLiteral("J"));
    EXPECT_EQ(list->RegDocCount(), 1);

    messages.Answer(IDYES);
    // This counts as a change again because the refusal had put the group back to J. Answering yes
    // removes the document before the new type applies.
    natural->click();
    EXPECT_EQ(list->PledIndEnt(), QStringLiteral("I"));
    EXPECT_EQ(list->RegDocCount(), 0) << "the legal entity's document goes";
    EXPECT_EQ(form.PersonRegDocsFrame->RegDocType(), QStringLiteral("INDV"));
    EXPECT_EQ(form.PersonRegDocsFrame->MinEntries(), 1);
    editor->hide();
    list->DataSet().Cancel();
}

TEST_F(EncumbrancesListTest, AnEncumbranceAddedInTheDialogTakesItsKeysAndIsSaved)
{
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, in_use, "
                        "schema_type, version) values ('BLOK', 'FREE', 'FREE', 'Свободные', 'Y', 'PARTAD', "
                        "'FRD_11_01')"));
    ProgramLogCapture log;
    log.Start();
    TConnectionCollection connections(db());
    // Encumbrance keys are drawn from counters, so the counter list is created over the test's
    // database before the dialog is opened.
    GetCounterList(&connections);
    // Frees the counters through a destructor, so it also happens when an ASSERT leaves the test
    // early. As the last of the three locals it is destroyed first, while the log and the
    // connections the counters use still exist.
    struct FreeCounters
    {
        ProgramLogCapture& log;
        ~FreeCounters()
        {
            // The counters go before the log stops, so messages written while freeing them are
            // still captured.
            FreeCounterList();
            log.Stop();
        }
    } freeCounters{log};
    Open();

    // bt_AddClick has already appended the row, so the lambda sets its fields without calling
    // Append. Key and document are left out on purpose, to be filled by the frame.
    EXPECT_TRUE(WithDialog_EncumbrancesListTest([&] { list->bt_AddClick(); }, true, [&](QDialog&) {
        list->DataSet().FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("FREE"));
        list->DataSet().FieldByName(QStringLiteral("encum_restr")).SetAsString(QStringLiteral("До погашения"));
    }));
    EXPECT_TRUE(messages.Messages().empty()) << "the row passed its checks";
    // The id is read from the current row next, so the test stops here if the row was not added.
    ASSERT_EQ(list->EncumCount(), 1);
    EXPECT_TRUE(list->Modified());
    const int id = list->EncumID().toInt();
    EXPECT_GT(id, 0) << "the key comes from the counter";
    EXPECT_EQ(list->DataSet().FieldByName(QStringLiteral("doc_id")).AsInteger(), doc);
    EXPECT_EQ(list->EncumTypeCode(), QStringLiteral("FREE"));

    list->FixChanges();
    // The id is not known in advance, so the expected text is built from the one the frame
    // assigned.
    EXPECT_EQ(Stored(QStringLiteral("encumbrances"), QStringLiteral("encum_code || '/' || encum_restr"), doc),
              QStringLiteral("%1:FREE/До погашения").arg(id));
}

} // namespace
