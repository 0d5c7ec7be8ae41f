// The views of the depository's tax disclosure notice (GS642) and of a
// meeting bulletin (CA014), offscreen on a copy of the chain's database: the
// notice with its balances, the newest registered disclosures of its action
// and the action's documents; "Создать распоряжение" opening the new order in
// the edit window, a cancelled editor leaving nothing and giving the number
// back, no active format making nothing; the bulletin with its notification,
// and a bulletin whose notification is missing opening empty.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/EditOrder.h"
#include "editing/window/EditOrderRuler.h"
#include "editing/window/EditingPorts.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/CorporateActionPages.h"
#include "pages/corporate-actions/reports/ReportCA014View.h"
#include "pages/corporate-actions/reports/ReportGS642View.h"
#include "pages/corporate-actions/tax/GF652Page.h"

#include "../editing/EditOrderSupport.h"
#include "TaxDisclosureTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Flattens a list to one string per top-level row, the cells joined by a bar, so that a test
// compares a whole table in one expectation: a balance row becomes
// "MS0123456789|00000000000000001|100". Child items are not visited, and an empty cell still
// leaves its separator, which keeps the columns in place.
QStringList Rows(const QTreeWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Fixture for the notice view. Notice() puts the notice in the database and Status() adds status
// reports beside it; a test calls them first and then builds the view from the id that Notice()
// returned.
class TaxNoticeView : public TaxDisclosureTest
{
protected:
    // The notice of the action with two balance lines; its notification's id.
    int Notice(const QString& reference = QStringLiteral("REF-642"))
    {
        // Each balance line names its account as three parts split by slashes, then the quantity.
        // The view is expected to show the first and third parts in columns of their own and to
        // drop the middle one ("01", "02").
        return AddNotice(reference, QStringLiteral("GS642-0001"),
                         DepositoryMessage(QStringLiteral("GS642-0001"),
                                           NoticeDocument(reference, {{"MS0123456789/01/00000000000000001", "100"},
                                                                      {"MS0000000022/02/CA000000000000022", "50"}})));
    }

    // Files a GS652 status report under the fixed reference REF-642, so it belongs to a notice
    // made with the default reference and not to one made with another. The last argument sets
    // where the report is kept: "WORK", or "ARCHIVE" for one the view must pass over.
    void Status(const QString& number, const QString& safekeeping, const QList<TStatusDisclosure>& disclosures,
                const QString& keep = QStringLiteral("WORK"))
    {
        AddReport(QStringLiteral("GS652"), QStringLiteral("REF-642"), number,
                  DepositoryMessage(number, StatusDocument(QStringLiteral("REF-642"), safekeeping, disclosures)), keep);
    }

    // Declared before the scope that takes a reference to it: members are destroyed in reverse
    // order, so the recorder outlives the scope.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

} // namespace

TEST_F(TaxNoticeView, TheNoticeIsShownWithItsBalancesTheNewestRegisteredDisclosuresAndTheActionsDocuments)
{
    // The row is deleted first so that the insert works whether or not the copied database already
    // has USD, and the currency name expected below is known exactly.
    Exec(QStringLiteral("delete from currencies where currency_code = 'USD';"
                        "insert into currencies (currency_code, name, central_bank_code) values ('USD', 'Доллар США', '840')"));
    const int notice = Notice();
    // The order of the three reports matters: S-1 is older than S-2, and S-3 comes last but is
    // archived. The view must therefore settle on S-2, neither the first report nor simply the
    // last.
    Status(QStringLiteral("S-1"), QStringLiteral("MS0000000011/01/00000000000000011"), {{"1", "214", "5"}});
    Status(QStringLiteral("S-2"), QStringLiteral("MS0123456789/01/00000000000000001"),
           {{"1", "310", "60"}, {"2", "214", "30"}, {"3", "999", "3"}});
    Status(QStringLiteral("S-3"), QStringLiteral("MS0000000033"), {{"1", "214", "1"}}, QStringLiteral("ARCHIVE"));

    TfrmReportGS642View view(notice);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Налоговое раскрытие. Номер уведомления GS642-0001"));
    EXPECT_EQ(view.InternalReference->text(), QStringLiteral("REF-642"));
    EXPECT_EQ(view.FixationDate->text(), QStringLiteral("17.05.2024"));
    EXPECT_EQ(view.ClosingDate->text(), QStringLiteral("20.05.2024 15:00:00"));
    EXPECT_EQ(view.SecurityName->text(), QStringLiteral("APPLE INC"));
    EXPECT_EQ(view.CurrencyName->text(), QStringLiteral("Доллар США"));
    // Rows keep the order of the notice's document, with the account and its section in separate
    // columns.
    EXPECT_EQ(Rows(*view.Balances), (QStringList{"MS0123456789|00000000000000001|100", "MS0000000022|CA000000000000022|50"}));
    EXPECT_EQ(Rows(*view.LinkedActions), (QStringList{"LNK-1|DVCA|Дивиденды", "LNK-2|INTR|Купон"}));

    // Only the newest status report that is not archived: one account.
    ASSERT_EQ(view.AccountBox->count(), 1);
    EXPECT_EQ(view.AccountBox->itemText(0), QStringLiteral("MS0123456789/00000000000000001"));
    // S-2 discloses 60 + 30 + 3 = 93 of the 100 on the notice's first balance line, which leaves
    // 7.
    EXPECT_EQ(view.UndisclosedCount->text(), QStringLiteral("7"));
    EXPECT_EQ(view.ProcessingStatus->text(), QStringLiteral("Обработано депозитарием"));
    const QStringList disclosures = Rows(*view.Disclosures);
    // A fatal check, because the lines below index the list up to 2.
    ASSERT_EQ(disclosures.size(), 3);
    // Only the leading columns are compared. Code 310 is shown as a legal entity and 214 as an
    // individual.
    EXPECT_TRUE(disclosures[0].startsWith(QStringLiteral("1|Юридическое лицо|CY|Кипр|Владелец 1|10|2|a|60|10")));
    EXPECT_TRUE(disclosures[1].startsWith(QStringLiteral("2|Физическое лицо|")));
    // A code without a known name, here 999, is shown as it stands instead of being left blank.
    EXPECT_TRUE(disclosures[2].startsWith(QStringLiteral("3|999|")));

    // The notice's report and the two status reports not archived.
    EXPECT_EQ(view.grdDocuments->model()->rowCount(), 3);
}

TEST_F(TaxNoticeView, WithoutAStatusReportOrAnArchiveTheViewOpensEmpty)
{
    TfrmReportGS642View view(Notice());
    EXPECT_EQ(view.ProcessingStatus->text(), QStringLiteral("-"));
    EXPECT_EQ(view.AccountBox->count(), 0);
    EXPECT_EQ(view.Disclosures->topLevelItemCount(), 0);
    // Zero although the notice's balances add up to 150: without a status report the balances are
    // not counted as undisclosed.
    EXPECT_EQ(view.UndisclosedCount->text(), QStringLiteral("0"));

    // This document is only received, with no notice data added for it. The view must still open,
    // and its title then ends after the prefix and its space.
    const int bare = AddReceived(QStringLiteral("TAX_DISC"), QStringLiteral("GS642-0002"));
    TfrmReportGS642View empty(bare);
    EXPECT_EQ(empty.windowTitle(), QStringLiteral("Налоговое раскрытие. Номер уведомления "));
    EXPECT_EQ(empty.InternalReference->text(), QString());
    EXPECT_EQ(empty.Balances->topLevelItemCount(), 0);
}

TEST_F(TaxNoticeView, TheCreatedOrderOpensInTheEditorAndACancelledEditorLeavesNothingAndGivesTheNumberBack)
{
    InstallEditingPorts();
    RegisterCorporateActionPages();
    FakeMainWindowActions mainWindow;
    // The apostrophe checks that the reference reaches the new order unchanged, although a quote
    // would end a string literal in SQL text.
    const int notice = Notice(QStringLiteral("REF'642"));
    // Counted after the notice is added, so any difference later comes from creating the order.
    const QString before = Column(QStringLiteral("select count(*) from documents"));
    TfrmReportGS642View view(notice);
    QString shown;
    QString number;
    // Queued before CreateTaxOrder() because that call does not return while the editor is open.
    // The editor's own event loop runs this lambda, which reads the new order and then closes the
    // window.
    QTimer::singleShot(0, [&] {
        // With no editor open, both strings stay empty and the expectations on them below fail.
        TfrmEditOrder* w = EditOrderRulerInstance().EditOrder();
        if (!w)
            return;
        // The number has to be read now, while the order's row exists; cancelling removes it.
        number = Column(QStringLiteral("select doc_num from documents where doc_id = %1").arg(w->DocumentID()));
        if (auto* page = w->findChild<TfrmOrderGF652View1*>())
            shown = page->Description().id + QLatin1Char('|') +
                    page->tblOrder().FieldByName(QStringLiteral("internal_reference")).AsString() + QLatin1Char('|') +
                    page->tblOrder().FieldByName(QStringLiteral("notification_doc_num")).AsString();
        // Ends the modal loop as a cancel would, which lets CreateTaxOrder() return 0.
        w->done(QDialog::Rejected);
    });
    EXPECT_EQ(view.CreateTaxOrder(), 0);
    EXPECT_EQ(shown, QStringLiteral("GF652_1|REF'642|GS642-0001"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents")), before);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from tax_orders")), QStringLiteral("0"));
    // Keeps the next comparison meaningful, since two empty strings would also be equal.
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM")), number) << "the number is given back";

    // Without an active format of the order type nothing is made, and the user is told why.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '65/2'"));
    // Goes through the action, as a user would, rather than calling CreateTaxOrder() directly.
    view.acCreateTaxOrder->trigger();
    EXPECT_EQ(Column(QStringLiteral("select count(*) from documents")), before);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text,
              QStringLiteral("Тип поручения \"65/2\" в базе данных не зарегистрирован либо не активен."));
    // These are process-wide settings, so they are cleared for the tests that follow.
    SetEditOrderRuler(nullptr);
    SetOpenDocParams(nullptr);
    SetOrderEditorFactory(nullptr);
}

namespace {

// The archive carries a voting deadline but no other deadline, which is why two deadline fields
// are expected empty. The denominator 1000 sits in the extension under the code 1-02-01481-B, the
// same code that opens the security's own description.
const char kBulletinArchiveXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MeetingNotification>"
    "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.01\"><MsgDefIdr>seev.001.001.06</MsgDefIdr></AppHdr>"
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:seev.001.001.06\"><MtgNtfctn><Mtg><MtgId>MTG-7</MtgId></Mtg>"
    "<Issr><Id><PrtryId><Issr>NSD</Issr></PrtryId></Id></Issr>"
    "<Scty><Id><Id><ISIN>RU0009029540</ISIN></Id><Desc>1-02-01481-B Сбербанк ао</Desc></Id>"
    "<Pos><AcctId>MS0000000011</AcctId><HldgBal><Bal><Unit>150</Unit></Bal></HldgBal></Pos></Scty>"
    "<Rsltn><IssrLabl>1</IssrLabl><Desc>Утверждение годового отчёта</Desc></Rsltn>"
    "<Vote><VoteDdln><Dt>2024-06-09T18:00:00</Dt></VoteDdln></Vote>"
    "<Xtnsn><XtnsnEnvlp><XtnsnDt><ShrDnomntr><FinInstrmId><Desc>1-02-01481-B</Desc></FinInstrmId>"
    "<Dnomntr>1000</Dnomntr></ShrDnomntr></XtnsnDt></XtnsnEnvlp></Xtnsn></MtgNtfctn></Document></MeetingNotification>";

// Fixture for the bulletin view. The bulletin's archive is attached in both cases; only the link
// to a notification report differs.
class BulletinView : public TaxDisclosureTest
{
protected:
    // A bulletin with its archive, linked to a meeting notification report when asked; its id.
    int Bulletin(bool withNotification)
    {
        const int bulletin = AddReceived(QStringLiteral("BULLETIN"), QStringLiteral("B-1"));
        Exec(QStringLiteral("insert into iso_meeting_bulletin_info (doc_id) values (%1)").arg(bulletin));
        AttachArchive(bulletin, QStringLiteral("BULLETIN"), QByteArray(kBulletinArchiveXml));
        if (withNotification) {
            const int report = AddReceived(QStringLiteral("REPORT"), QStringLiteral("R-1"));
            // Each arg() replaces all occurrences of the lowest marker left, so the report's id
            // fills %1 in all three inserts and the bulletin's id fills %2. In the link the report
            // is doc1 and the bulletin doc2.
            Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, order_t_id) values (%1, 501, 'CA014', "
                                "'CA012');"
                                "insert into meeting_notifications (doc_id, iso_notify_type, notify_id, reference, "
                                "action_date, action_type, action_class, issuer_code, isin) values (%1, 'seev.001.001.06', "
                                "'N-1', 'MTG-7', '2024-06-20 11:00', 'GMET', 'AMET', 'ISS-1', 'RU0009029540');"
                                "insert into doc_doc (doc1_id, doc2_id, relation_type) values (%1, %2, 'DOC_REP')")
                     .arg(report)
                     .arg(bulletin));
        }
        return bulletin;
    }
};

} // namespace

TEST_F(BulletinView, TheBulletinIsShownWithItsNotificationsMeetingAndItsSecuritiesAndQuestions)
{
    // The view joins two sources: the issuer code ISS-1, the action date and GMET stand only in
    // the notification's row, while the code type NSD and the voting deadline stand only in the
    // archive.
    TfrmReportCA014View view(Bulletin(true));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Информация из бюллетеня"));
    EXPECT_EQ(view.MeetingIdent->text(), QStringLiteral("MTG-7"));
    EXPECT_EQ(view.IssuerCode->text(), QStringLiteral("ISS-1"));
    EXPECT_EQ(view.IssuerCodeType->text(), QStringLiteral("NSD"));
    EXPECT_EQ(view.ActionDate->text(), QStringLiteral("20.06.2024 11:00:00"));
    EXPECT_EQ(view.ActionType->text(), QStringLiteral("GMET"));
    EXPECT_EQ(view.VotingDeadline->text(), QStringLiteral("09.06.2024 18:00:00"));
    EXPECT_EQ(view.ReceiveDeadline->text(), QString()) << "a missing deadline shows empty";
    EXPECT_EQ(view.ChangeDeadline->text(), QString());
    // Runs of white space and line breaks become single spaces, so the check does not depend on
    // how the browser lays out labels and values.
    const QString securities = view.SecuritiesBrowser->toPlainText().simplified();
    EXPECT_TRUE(securities.contains(QStringLiteral("Депозитарный код ценной бумаги: 1-02-01481-B Знаменатель: 1000")))
        << securities.toStdString();
    EXPECT_TRUE(view.QuestionsBrowser->toPlainText().contains(QStringLiteral("Утверждение годового отчёта")));
}

TEST_F(BulletinView, ABulletinWhoseNotificationIsMissingOpensEmpty)
{
    // The archive still holds a security, a question and a deadline, yet none may appear: without
    // the linked notification the whole view stays blank.
    TfrmReportCA014View view(Bulletin(false));
    for (QLineEdit* edit : {view.MeetingIdent, view.IssuerCode, view.IssuerCodeType, view.ActionDate, view.ActionType})
        EXPECT_EQ(edit->text(), QString()) << edit->objectName().toStdString();
    EXPECT_EQ(view.VotingDeadline->text(), QString());
    EXPECT_EQ(view.SecuritiesBrowser->toPlainText(), QString());
    EXPECT_EQ(view.QuestionsBrowser->toPlainText(), QString());
}
