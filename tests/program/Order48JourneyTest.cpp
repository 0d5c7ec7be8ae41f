// The request 48 through InstallProgram(): the chain leaves the request out
// of use, so the installation's data puts its format in use with its pages;
// created from the create menu's new-order dialog, it opens in the edit
// window on "48_1", the kind, the output form and the initiator's account
// are filled, the request is checked and saved, signed with the test PKI and
// sent over the exchange folder in a package whose XML keeps to the orders'
// schema, and printed from the list with its kind and period.
#include "OrderJourney.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

constexpr int kOrder48 = 65;

class Order48Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation that sends the request holds and the chain
        // lacks: the format in use with its pages, the request's kind and an
        // account of the initiator.
        PutInUse(QStringLiteral("48"), QStringLiteral("Запрос на получение информации о ценных бумагах"));
        Exec(QStringLiteral(
            "update order_descriptors set isactive = 'Y' where order_desc_id = %1;"
            "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) select %1, "
            "case when editor_uid = '40_6' then '48_1' else editor_uid end, page_number, doc_version_id from "
            "order_views where order_desc_id = 193 and not exists (select from order_views where order_desc_id = %1);"
            "insert into o_rep_forms (rep_form, order_type, description) select '1', '48', 'О ценных бумагах на счете' "
            "where not exists (select from o_rep_forms where rep_form = '1' and order_type = '48');"
            "insert into accounts (account_code, person_code, account_type) select 'MS000000480C', '%2', 'MS' "
            "where not exists (select from accounts where account_code = 'MS000000480C')")
                 .arg(kOrder48)
                 .arg(kJourneyOwnCode));
    }

    QString Stored(int doc)
    {
        return Column(QStringLiteral("select concat_ws('/', o.order_desc_id, b.rep_form, b.\"full\", b.depo_acc_c, "
                                     "b.start_date::date, b.end_date::date) "
                                     "from orders o join order40 b on b.doc_id = o.doc_id where o.doc_id = %1")
                          .arg(doc));
    }
};

TEST_F(Order48Journey, TheRequestIsCreatedFilledCheckedSignedSentAndPrinted)
{
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        {
            JourneyModalScript script;
            script.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->Edit()->setFocus();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("48"));
                dialog->ed_deposit_c->Edit()->setFocus();
                QApplication::processEvents();
                dialog->btOk->click();
                if (dialog->isVisible())
                    dialog->reject();
            });
            script.Then([&](QWidget& modal) {
                auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
                ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
                edit->resize(1200, 1000);
                auto* page = ShownPage<TfrmOrder40BaseView>(*edit);
                ASSERT_NE(page, nullptr);
                pageId = page->Description().id;
                Type(*page->edREP_FORM, QStringLiteral("1"));
                page->rgFULL->Button(oiPaper)->click();
                QApplication::processEvents();
                // No deponent: the initiator's own account.
                page->AccountEntered();
                Type(*page->Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C")), QStringLiteral("MS000000480C"));
                // The period: no periodicity to choose, its dates typed.
                TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSTART_DATE")), QStringLiteral("01.11.2026"));
                TypeLine(*page->Control<QLineEdit>(QStringLiteral("edEND_DATE")), QStringLiteral("30.11.2026"));
                Picture(*edit, QStringLiteral("order48_1-journey-filled.png"));
                checked = CheckAndSave(*edit);
                errorLines = OrderSyntaxChecker().ErrorLines();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
            EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        }
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // Input and check finished, the request is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        ReadSentOrder(sent, kOrder48, orderXml, packageFault);

        // Printed from the list.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order48-journey.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("48_1"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId).toStdString(), "65/1/N/MS000000480C/2026-11-01/2026-11-30");
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    for (const char* part : {"<IF048><rep_form>1</rep_form>", "<type_form>N</type_form>",
                             "<start_date>2026-11-01</start_date><end_date>2026-11-30</end_date>",
                             "<depo_acc_c>MS000000480C</depo_acc_c>"})
        EXPECT_TRUE(orderXml.contains(QString::fromUtf8(part))) << part << "\n" << orderXml.toStdString();
    // The kind with its name and the period, however the PDF spaces its columns.
    for (const char* part : {"Вид запроса\\s+1 О ценных бумагах на счете", "Форма выдачи отчета\\s+Бумажная",
                             "Отчетный период c\\s+01.11.2026 по 30.11.2026", "MS000000480C"})
        EXPECT_TRUE(printed.contains(QRegularExpression(QString::fromUtf8(part)))) << part << "\n" << printed.toStdString();
}

} // namespace
