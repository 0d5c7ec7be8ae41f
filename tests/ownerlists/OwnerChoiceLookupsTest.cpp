// What the dialogs putting an owner into an owner list look up: the errors of
// a shareholder in the newest check list of each account, the directory
// owner's accounts grouped by type, and the delivered REESTR08 lists an owner
// to be removed may come from.
#include "DirectoryExchangeSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/AccountTypeCollection.h"
#include "ownerlists/editor/OlErrors.h"
#include "ownerlists/editor/SelectFrom4RESTR08List.h"

#include "DialogAnswers.h"

#include <memory>
#include <utility>

namespace {

// The header of a REESTR08 list: its record date, issuer name and code
// (an invalid date and an empty name left NULL).
std::unique_ptr<TKVBClientDataSet> Restr08Header(const QDate& date, const QString& issuerName, const QString& issuerCode)
{
    // The header lives in memory only and needs no row in the database. The field definitions must
    // be in place before CreateDataSet, and the row is appended after it.
    auto header = std::make_unique<TKVBClientDataSet>();
    for (const auto& [name, type] : {std::pair{"record_date", ftDateTime}, std::pair{"issuer_name", ftString},
                                     std::pair{"issuer_code", ftString}}) {
        TFieldDef field;
        field.name = QLatin1String(name);
        field.type = type;
        // Only the string fields are given a length; the date field gets 0.
        field.size = type == ftString ? 100 : 0;
        header->FieldDefs().push_back(field);
    }
    header->CreateDataSet();
    header->Append();
    if (date.isValid())
        header->FieldByName(QStringLiteral("record_date")).SetValue(QDateTime(date, QTime(0, 0)));
    if (!issuerName.isEmpty())
        header->FieldByName(QStringLiteral("issuer_name")).SetValue(issuerName);
    header->FieldByName(QStringLiteral("issuer_code")).SetValue(issuerCode);
    header->Post();
    return header;
}

// Adds check reports and REESTR08 lists to the test database and records the messages the dialogs
// show. AddCheckReport makes the report that AddCheck then fills with lines; AddRestr08List builds
// a whole delivered list in one call.
class OwnerChoiceLookups : public DirectoryExchangeTest
{
protected:
    void SetUp() override
    {
        DirectoryExchangeTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed preparation
        // has to be recognised here. The message service is then not replaced, and m_scoped stays
        // null, which TearDown tolerates.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_scoped = std::make_unique<ScopedMessageService>(Messages);
    }

    void TearDown() override
    {
        // The scope ends first, while Messages, which it was given, still exists and before the
        // base class takes its own data down.
        m_scoped.reset();
        DirectoryExchangeTest::TearDown();
    }

    // A report on an order 62 of that account.
    int AddCheckReport(const QString& account)
    {
        // The account belongs to the order, not to the report. The report is tied to it only
        // through order_doc_id, so two calls with the same account give two reports that compete
        // for being the newest.
        const int order = AddOrder62();
        Exec(QStringLiteral("update ol_order62 set account_code = '%1' where doc_id = %2").arg(account).arg(order));
        const int report = AddDocument(QStringLiteral("REPORT"));
        Exec(QStringLiteral("insert into reports (doc_id, order_doc_id) values (%1, %2)").arg(report).arg(order));
        return report;
    }

    // A line of the check list of the report.
    void AddCheck(int corpAction, int report, int reportId, const char* holder, const char* result, const char* text,
                  const char* field, const char* description)
    {
        // The counter gives each line the next id, so ids grow in the order of the calls. The five
        // texts are put between quotes unchanged and therefore must hold no apostrophe. They are
        // filled in by one arg call, so a percent mark followed by a digit in one of them is not
        // taken for a placeholder.
        Exec(QStringLiteral("insert into ol_corp_action_cklst (ol_cacklst_id, corp_action_id, doc_id, report_id, "
                            "shareholde, result, error_text, field_name, field_desc) values (%1, %2, %3, %4, '%5', '%6', "
                            "'%7', '%8', '%9')")
                 .arg(++m_checks)
                 .arg(corpAction)
                 .arg(report)
                 .arg(reportId)
                 .arg(QString::fromUtf8(holder), QString::fromUtf8(result), QString::fromUtf8(text),
                      QString::fromUtf8(field), QString::fromUtf8(description)));
    }

    // A REESTR08 list of the issuer and date in the status, its document id;
    // with holders, one shareholder in it.
    int AddRestr08List(const char* status, const char* issuer, const QDate& recordDate, bool withHolders)
    {
        // The rows hang together by two keys: the transit row and the shareholder list refer to
        // the document id, while the register and the person row refer to the transit id. The
        // status is the document's own, which is how a test makes a list that is not delivered.
        const int doc = AddDocument(QStringLiteral("TRANZIT"), QString::fromUtf8(status));
        const int descriptor =
            Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = '4RESTR08'")).toInt();
        // The key comes back from the insert itself, because the next two inserts need it.
        const int transit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                                  "delivery_timed_out, order_desc_id) values (%1, 'Y', 'N', 'N', 'N', %2) "
                                                  "returning tranzit_doc_id")
                                       .arg(doc)
                                       .arg(descriptor))
                                .toInt();
        // The outgoing number is built from the document id, for example OUT-15 for document 15,
        // so a test can tell from the shown rows which list was offered.
        Exec(QStringLiteral("insert into pg_register_of_shareholders (tranzit_doc_id, issuer_code, issuer_name, record_date, "
                            "out_doc_num) values (%1, '%2', 'Эмитент', '%3', 'OUT-%4')")
                 .arg(transit)
                 .arg(QString::fromUtf8(issuer), recordDate.toString(Qt::ISODate))
                 .arg(doc));
        // The next id is the largest one plus one. On an empty table max gives NULL, which
        // coalesce turns into 0, so the first id is 1; the aggregate still returns one row there,
        // and the insert happens.
        Exec(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, person_type, account_type, "
                            "account_number) select coalesce(max(person_dtl_id), 0) + 1, %1, 'D', '01', 'D-ACC' "
                            "from pg_person_dtl_info")
                 .arg(transit));
        // Without holders not even an empty shareholder list is added, only the register and the
        // person row.
        if (withHolders)
            AddShareholder(AddList(doc), QStringLiteral("H%1").arg(doc));
        return doc;
    }

    // Declared before m_scoped, so it is destroyed after it.
    RecordingMessageService Messages;

private:
    int m_checks = 0;
    std::unique_ptr<ScopedMessageService> m_scoped;
};

// ACC1 has two reports and ACC2 one, all for the same corporate action. The older ACC1 report must
// not contribute anything, even for a holder whom the newer one does not mention.
TEST_F(OwnerChoiceLookups, OnlyTheNewestCheckListOfEachAccountGivesAShareholdersErrors)
{
    const int action = AddCorpAction(QStringLiteral("REF-ERR"));
    const int oldReport = AddCheckReport(QStringLiteral("ACC1"));
    const int newReport = AddCheckReport(QStringLiteral("ACC1"));
    const int otherAccount = AddCheckReport(QStringLiteral("ACC2"));
    AddCheck(action, oldReport, 1, "H1", "E", "старая ошибка", "name", "Имя");
    // H2 stands only in the older report of ACC1, so his error counts as gone: the newest report
    // of that account has no line for him, and the expected text is empty.
    AddCheck(action, oldReport, 1, "H2", "E", "устранена позже", "inn", "ИНН");
    AddCheck(action, newReport, 2, "H1", "E", "e1", "f1", "d1");
    // A line with result "R" in the newest report, placed between two with "E", must be left out
    // without disturbing the order of e1 and e2.
    AddCheck(action, newReport, 2, "H1", "R", "принято", "f9", "d9");
    AddCheck(action, newReport, 2, "H1", "E", "e2", "f2", "d2");
    AddCheck(action, otherAccount, 3, "H1", "E", "по счёту 2", "f3", "d3");
    // Each error becomes "- text (description [field])", and a carriage return separates the
    // lines. An empty account means all accounts, so H1 then also gets the error of ACC2. An
    // unknown action gives an empty text, and so does a holder code with apostrophes, which is
    // compared as one whole value.
    const struct
    {
        int action;
        const char* holder;
        const char* account;
        QString errors;
    } cases[] = {
        {action, "H1", "ACC1", QStringLiteral("- e1 (d1 [f1])\r- e2 (d2 [f2])")},
        {action, "H1", "", QStringLiteral("- e1 (d1 [f1])\r- e2 (d2 [f2])\r- по счёту 2 (d3 [f3])")},
        {action, "H2", "ACC1", QString()},
        {-1, "H1", "", QString()},
        {action, "H1' or '1'='1", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        EXPECT_EQ(TfrmOlErrors::GetErrors(c.action, QString::fromUtf8(c.holder), QString::fromUtf8(c.account)), c.errors);
    }
    TfrmOlErrors frame;
    frame.SetCorpActionId(action);
    frame.ShowErrorsForShareholder(QStringLiteral("H1"), QStringLiteral("ACC1"));
    // The frame applies the same choice as GetErrors: for H1 on ACC1 the rows e1 and e2 remain,
    // both in the query and in the grid's model.
    EXPECT_EQ(frame.qErrors().RecordCount(), 2);
    EXPECT_EQ(frame.qErrors().FieldByName(QStringLiteral("error_text")).DisplayLabel(), QStringLiteral("Описание"));
    EXPECT_EQ(frame.grdUnregisterList->DataSetModel()->rowCount(), 2);
}

// One collection is loaded three times in a row, which also shows that each load replaces what the
// previous one left.
TEST_F(OwnerChoiceLookups, AnOwnersAccountsGroupByTypeAndThoseWithoutATypeAreLeftOut)
{
    // The apostrophe in the owner code checks that LoadData finds the owner by the exact value.
    const int owner = AddDirOwner(QStringLiteral("O'WNER"), QStringLiteral("01"), QStringLiteral("A-01-1"));
    AddDirAccount(owner, QStringLiteral("01"), QStringLiteral("A-01-2"));
    AddDirAccount(owner, QStringLiteral("03"), QStringLiteral("A-03"));
    // Inserted by hand because the row must have no account type. It belongs to the same owner,
    // yet neither group below may contain NO-TYPE.
    Exec(QStringLiteral("insert into rd_owner_account (owner_account_id, owner_list_id, account_code) values (%1, %2, "
                        "'NO-TYPE')")
             .arg(NextId(QStringLiteral("rd_owner_account"), QStringLiteral("owner_account_id")))
             .arg(owner));
    const int single = AddDirOwner(QStringLiteral("ONE"), QStringLiteral("02"), QStringLiteral("B-02"));
    Q_UNUSED(single);

    TAccountTypeCollection accounts;
    accounts.LoadData(QStringLiteral("O'WNER"));
    ASSERT_EQ(accounts.Items().size(), 2u);
    EXPECT_EQ(accounts.Items()[0].AccountType, QStringLiteral("01"));
    EXPECT_EQ(accounts.Items()[0].AccountCodeList, (QStringList{QStringLiteral("A-01-1"), QStringLiteral("A-01-2")}));
    QString type;
    QString code;
    // GetSingleAccountTC succeeds only when the owner has one account altogether. Here there are
    // two types with three accounts, so there is nothing to choose automatically.
    EXPECT_FALSE(accounts.GetSingleAccountTC(type, code));
    EXPECT_TRUE(accounts.GetSingleAccountC(QStringLiteral("03"), code));
    EXPECT_EQ(code, QStringLiteral("A-03"));
    // Type 01 has two accounts, so the call fails, and it must also clear the code: the variable
    // still held A-03 from the successful call before.
    EXPECT_FALSE(accounts.GetSingleAccountC(QStringLiteral("01"), code));
    EXPECT_EQ(code, QString());
    EXPECT_FALSE(accounts.GetSingleAccountC(QStringLiteral("04"), code));

    accounts.LoadData(QStringLiteral("ONE"));
    EXPECT_TRUE(accounts.GetSingleAccountTC(type, code));
    EXPECT_EQ(type + QLatin1Char('/') + code, QStringLiteral("02/B-02"));
    // An empty owner code is not an error; it leaves the collection empty.
    accounts.LoadData(QString());
    EXPECT_TRUE(accounts.Items().empty());
}

// The header is judged before any list is offered: a missing date, a missing issuer name and both
// missing each have a text of their own, and the answer is -1 each time.
TEST_F(OwnerChoiceLookups, AListHeaderWithoutIssuerOrDateOffersNothing)
{
    const struct
    {
        QDate date;
        const char* issuer;
        QString text;
    } cases[] = {
        {QDate(), "Эмитент", QStringLiteral("Не задана дата, на окончание операционного дня которой составлены данные.")},
        {QDate(2026, 3, 10), "", QStringLiteral("Не задан эмитент ценных бумаг.")},
        {QDate(), "", QStringLiteral("Не заданы эмитент ценных бумаг и дата, на окончание операционного дня которой "
                                     "составлены данные.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto header = Restr08Header(c.date, QString::fromUtf8(c.issuer), QStringLiteral("ISS1"));
        // The recorded texts pile up over the loop, so only those added since this point belong to
        // the current case.
        const int before = int(Messages.Texts().size());
        EXPECT_EQ(TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List(header.get()), -1);
        EXPECT_EQ(Messages.Texts().mid(before), QStringList{c.text});
    }
    // The name is put between quotation marks as it is, even when it already contains a pair,
    // which is why two closing marks follow each other.
    EXPECT_EQ(Restr08ListChoice::NoDataText(QDate(2026, 3, 10), QStringLiteral("ПАО «Ромашка»")),
              QStringLiteral("Нет данных о зарегистрированном списке на дату 10.03.2026 по ценным бумагам эмитента "
                             "«ПАО «Ромашка»»."));
}

// Of the five lists one is offered; each of the others differs from it in a single respect: no
// holders, the next day, another issuer or another status.
TEST_F(OwnerChoiceLookups, OnlyDeliveredListsOfTheIssuerAndDateThatHoldOwnersAreOffered)
{
    const QDate date(2026, 3, 10);
    const int offered = AddRestr08List("DELIVER", "ISS1", date, true);
    AddRestr08List("DELIVER", "ISS1", date, false);
    AddRestr08List("DELIVER", "ISS1", date.addDays(1), true);
    AddRestr08List("DELIVER", "ISS2", date, true);
    AddRestr08List("EDIT", "ISS1", date, true);
    const auto header = Restr08Header(date, QStringLiteral("O'Эмитент"), QStringLiteral("ISS1"));

    QStringList shown;
    // The action is registered before the call that opens the form, since the rows can be read
    // only while the form is there.
    WhenShown<TfrmO62SelectFrom4RESTR08List>([&](TfrmO62SelectFrom4RESTR08List& form) {
        TKVBQuery& lists = form.tblRESTRList();
        for (lists.First(); !lists.Eof(); lists.Next())
            shown << lists.FieldByName(QStringLiteral("out_doc_num")).AsString() + QLatin1Char('/') +
                         lists.FieldByName(QStringLiteral("account_number")).AsString();
        // The loop above leaves the query past its last row, so it is put back on the first row
        // for the choice to be made from.
        lists.First();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Выбор зарегистрированного списка"));
    });
    EXPECT_EQ(TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List(header.get()), offered);
    EXPECT_EQ(shown, QStringList{QStringLiteral("OUT-%1/D-ACC").arg(offered)});
    EXPECT_EQ(Messages.Texts(), QStringList());

    // With false the form is left without a choice: the same list is on offer, but the answer is
    // -1.
    WhenShown<TfrmO62SelectFrom4RESTR08List>([](TfrmO62SelectFrom4RESTR08List&) {}, false);
    EXPECT_EQ(TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List(header.get()), -1);

    // No list was added for ISS9, so the answer is -1 and the message is shown. It is the only
    // text recorded in the whole test, so leaving the form without a choice above produced none.
    const auto otherIssuer = Restr08Header(date, QStringLiteral("O'Эмитент"), QStringLiteral("ISS9"));
    EXPECT_EQ(TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List(otherIssuer.get()), -1);
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("Нет данных о зарегистрированном списке на дату 10.03.2026 по "
                                                           "ценным бумагам эмитента «O'Эмитент».")});
}

} // namespace
