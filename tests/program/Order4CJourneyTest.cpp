// The request for copies 4C of the third format through InstallProgram():
// the new-order dialog leaves order 4C out, so the document is made as the
// program makes one, with the pages an installation names for its format;
// opened from the document list, it shows "regform" and "4C_3"; the kind,
// the order asked for and the e-mail report form with an address are filled,
// the request is checked and saved, signed with the test PKI and sent over
// the exchange folder in a package whose XML keeps to the orders' schema, and
// printed from the list with its kind and address.
#include "EmailRequestJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "core/files/ZipUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/Order4CView.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

#include <QAbstractButton>
#include <QRegularExpression>

namespace {

constexpr int kOrder4C_3 = 517;

class Order4CJourney : public EmailRequestJourney
{
protected:
    void SetUp() override
    {
        EmailRequestJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What an installation holds and the chain may lack: the operation
        // with the users' right to it, the request's kind, and the pages of
        // the format.
        PutInUse(QStringLiteral("4C"), QStringLiteral("Запрос на получение копий документов"));
        Exec(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description) select '1', '4C', "
                            "'Копия поручения' where not exists (select from o_rep_forms where rep_form = '1' and "
                            "order_type = '4C');"
                            "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) select "
                            "%1, case when editor_uid = '40_6' then '4C_3' else editor_uid end, page_number, "
                            "doc_version_id from order_views where order_desc_id = 193 and not exists (select from "
                            "order_views where order_desc_id = %1)")
                 .arg(kOrder4C_3));
    }

    QString Stored(int doc)
    {
        return Column(QStringLiteral("select concat_ws('/', rep_form, local, reg_no, reg_date::date = current_date - 1, "
                                     "(select string_agg(email_name, ',' order by email_id) from order_emails e where "
                                     "e.doc_id = b.doc_id)) from order4c b where doc_id = %1")
                          .arg(doc));
    }
};

TEST_F(Order4CJourney, TheRequestIsFilledCheckedSignedSentAndPrinted)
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
    const int docId = AddOrder(kOrder4C_3, QStringLiteral("J-4C"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        // The new-order dialog does not offer the request.
        {
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("4C"));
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
            auto* page = ShownPage<TfrmOrder4CView>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->Control<TDBCodeEdit>(QStringLiteral("edREP_FORM")), QStringLiteral("1"));
            QApplication::processEvents();
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edREG_NO")), QStringLiteral("R-4C-1"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edREG_DATE")),
                     QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
            page->rgLocal->Button(1)->click();
            QApplication::processEvents();
            addressesRefused = AddAddresses(*page, {"copies@member.ru"});
            Picture(edit, QStringLiteral("order4C_3-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });

        // Input and check finished, the request is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        ReadSentOrder(sent, kOrder4C_3, orderXml, packageFault);

        // Printed from the list.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order4C-journey.pdf"));
    });
    EXPECT_FALSE(offered);
    EXPECT_EQ(pages.mid(0, 2), (QStringList{QStringLiteral("Рег. форма"), QStringLiteral("Поручение")}))
        << pages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(pageId, QStringLiteral("4C_3"));
    EXPECT_TRUE(addressesRefused.isEmpty()) << addressesRefused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Stored(docId).toStdString(),
              "1/Y/R-4C-1/t/copies@member.ru");
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    for (const char* part : {"<IF04C><rep_form>1</rep_form><type_form>Y</type_form>", "<e_mail>copies@member.ru</e_mail>",
                             "<reg_no>R-4C-1</reg_no>"})
        EXPECT_TRUE(orderXml.contains(QString::fromUtf8(part))) << part << "\n" << orderXml.toStdString();
    // The page's captions and values, however the PDF spaces its columns.
    for (const char* part : {"Вид запроса\\s+1\\s", "Форма отчета\\s+Эл.почта", "copies@member.ru",
                             "Рег.№ поручения\\s+R-4C-1"})
        EXPECT_TRUE(printed.contains(QRegularExpression(QString::fromUtf8(part)))) << part << "\n" << printed.toStdString();
}

} // namespace
