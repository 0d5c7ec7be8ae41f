// The request for a report on operations 41 of the sixth format through
// InstallProgram(): the new-order dialog leaves order 41 out, so the document
// is made as the program makes one; opened from the document list, it shows
// "regform" and "41_6"; the kind, the e-mail output form with an address, the
// account and the report period are filled, the request is checked and saved,
// signed with the test PKI and sent over the exchange folder in a package
// whose XML keeps to the orders' schema, and printed from the list with its
// kind and address.
#include "OrderJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "core/files/ZipUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QAbstractButton>

namespace {

constexpr int kOrder41_6 = 194;

class Order41Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and the chain may lack: the operation
        // with the users' right to it, and the request's kind.
        PutInUse(QStringLiteral("41"), QStringLiteral("Запрос на получение отчета об операциях"));
        Exec(QStringLiteral("insert into o_sec_list (sec_list, description) select 'A', 'Все ценные бумаги' where not "
                            "exists (select from o_sec_list where sec_list = 'A')"));
        Exec(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description) select '1', '41', "
                            "'Выписка об операциях по счету депо' where not exists (select from o_rep_forms where "
                            "rep_form = '1' and order_type = '41')"));
    }

    QString Stored(int doc)
    {
        return Column(QStringLiteral("select concat_ws('/', rep_form, \"full\", period, sec_list, depo_acc_c, start_date::date = "
                                     "current_date - 30, end_date::date = current_date - 1, (select string_agg(email_name, ',' order by email_id) from "
                                     "order_emails e where e.doc_id = b.doc_id)) from order40 b where doc_id = %1")
                          .arg(doc));
    }

    // The addresses typed into the list's editor, one "Добавить" each; what
    // kept an editor from taking its address, by address.
    QStringList AddAddresses(TfrmOrder40BaseView& page, std::initializer_list<const char*> addresses)
    {
        QStringList refused;
        for (const char* address : addresses) {
            const bool answered = Answered<TOrderEmailForm>(
                [&](TOrderEmailForm& editor) {
                    if (editor.EmailEdit->ReadOnly())
                        refused << QLatin1String(address) + QStringLiteral(": read-only");
                    TypeLine(*editor.EmailEdit, QLatin1String(address));
                    editor.btOk->click();
                    QApplication::processEvents();
                    if (editor.isVisible())
                        refused << QLatin1String(address) + QStringLiteral(": ") + Texts().join(QLatin1Char('/'));
                },
                [&] { page.OrderEmailFrame->bt_Add->click(); });
            if (!answered)
                refused << QLatin1String(address) + QStringLiteral(": no editor");
        }
        return refused;
    }
};

TEST_F(Order41Journey, TheRequestIsFilledCheckedSignedSentAndPrinted)
{
    bool offered = true;
    QStringList pages;
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QStringList addressesRefused;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    const QString kindName =
        Column(QStringLiteral("select description from o_rep_forms where rep_form = '1' and order_type = '41'"));
    const int docId = AddOrder(kOrder41_6, QStringLiteral("J-41"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // The new-order dialog does not offer the request.
        {
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("41"));
                offered = dialog->ed_ORDER_T_ID->Find();
                dialog->reject();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(offer.Done());
        }
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = ShownPage<TfrmOrder40BaseView>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->edREP_FORM, QStringLiteral("1"));
            page->rgFULL->Button(oiEmail)->click();
            QApplication::processEvents();
            page->rgPERIOD->Button(piOnce)->click();
            QApplication::processEvents();
            Type(*page->Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C")), QStringLiteral("MS0000000011"));
            // A single request: the report period before the execution.
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSTART_DATE")),
                     QDate::currentDate().addDays(-30).toString(QStringLiteral("dd.MM.yyyy")));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edEND_DATE")),
                     QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
            addressesRefused = AddAddresses(*page, {"operations@member.ru"});
            Picture(edit, QStringLiteral("order41_6-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });

        // Input and check finished, the request is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        ReadSentOrder(sent, kOrder41_6, orderXml, packageFault);

        // Printed from the list.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order41-journey.pdf"));
    });
    EXPECT_FALSE(offered);
    EXPECT_EQ(pages.mid(0, 2), (QStringList{QStringLiteral("Рег. форма"), QStringLiteral("Поручение")}))
        << pages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(pageId, QStringLiteral("41_6"));
    EXPECT_TRUE(addressesRefused.isEmpty()) << addressesRefused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId).toStdString(),
              "1/Y/0/A/MS0000000011/t/t/operations@member.ru");
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    for (const char* part : {"<rep_form>1</rep_form>", "<type_form>Y</type_form>", "<e_mail>operations@member.ru</e_mail>",
                             "<depo_acc_c>MS0000000011</depo_acc_c>"})
        EXPECT_TRUE(orderXml.contains(QString::fromUtf8(part))) << part << "\n" << orderXml.toStdString();
    for (const QString& part : {kindName, QStringLiteral("operations@member.ru"), QStringLiteral("MS0000000011")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

} // namespace
