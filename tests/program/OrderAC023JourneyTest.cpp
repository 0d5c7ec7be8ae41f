// The LEI verification request's whole way through InstallProgram():
// "Заявления на верификацию кода LEI" makes an AC023, its page is filled, the
// check finds nothing, the request is signed with the test PKI and sent over
// the exchange folders in a package whose XML keeps to its schema, and its
// print form shows its number and LEI.
#include "OrderJourney.h"

#include "core/files/ZipUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/OrderLoader.h"
#include "pages/corporate-actions/lei/OrderAC023Page.h"

#include <tuple>

namespace {

// Drives one AC023 document through the main window and compares what each stage leaves behind.
// The fixture gives the participant a foreign registration number and reads a stored request back
// as one line of text. Inside the journey the document is made, saved, signed, sent, loaded back
// from the sent file and previewed, in that order, because each stage works on what an earlier one
// stored. Results leave the journey in local variables and are compared after the program has
// ended.
constexpr int kAC023_OrderAC023Journey = 272;

class OrderAC023Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A fatal failure or skip in the base returns only from the base's own SetUp, so it is
        // tested here before the participant's row, which the base inserts, is updated.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The participant is registered abroad: its state registration number is offered.
        Exec(QStringLiteral("update persons set country_c = 'DE', registr_c = 'HRB-12345' where person_code = '%1'")
                 .arg(kJourneyOwnCode));
    }

    // Joins the request's columns with '|' so that one comparison covers them. concat_ws leaves
    // out nulls, so a missing value shortens the text instead of leaving an empty place;
    // create_date adds only t or f.
    QString Stored(int docId)
    {
        return Column(QStringLiteral("select concat_ws('|', recipient, doc_type, registration_num, lei_code, "
                                     "decl_organization_name, contact_tel, create_date is not null) from "
                                     "iso_ident_verification_request where doc_id = %1")
                          .arg(docId));
    }
};

TEST_F(OrderAC023Journey, TheRequestIsFilledOnThePageCheckedSignedSentAndPrinted)
{
    // An ASSERT inside the journey leaves only the lambda it stands in, so the expectations at the
    // end still run. These starting values then show how far the walk came.
    int docId = 0;
    QString pageId;
    QStringList pages;
    QStringList checked;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    int loaded = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        // Must be the same "out" folder that SignedAndSent watches for the package.
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        int passwords = 0;
        // Answers the key's password dialog and counts it; other dialogs given to this runner are
        // rejected.
        ScopedDialogRunner runner([&](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                ++passwords;
                password->setText(kJourneyPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        const int before = LastDocId();
        MadeFromNewOrderDialog(window, QStringLiteral("AC023"), [&](TfrmEditOrder& edit) {
            auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            auto* page = edit.findChild<TfrmOrderAC023View1*>();
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The page may be the tab's widget itself or lie deeper inside it, so both cases are
            // matched.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                    tabs->setCurrentIndex(i);
            QApplication::processEvents();
            // The body must be in edit mode before its fields are set; Post then closes the edit.
            ASSERT_TRUE(page->BeginEditBody());
            TKVBBatchQuery& body = page->tblOrder();
            for (const auto& [column, value] :
                 {std::pair{"lei_code", "529900T8BM49AURSDO55"},
                  std::pair{"decl_organization_name", "Участник торгов"}, std::pair{"contact_tel", "+7-495-1234567"}})
                body.FieldByName(QLatin1String(column)).SetAsString(QString::fromUtf8(value));
            body.Post();
            QApplication::processEvents();
            Picture(edit, QStringLiteral("orderac023-journey-filled.png"));
            checked = CheckAndSave(edit);
            // Errors still in the checker's list are added to the messages shown, so the one-line
            // expectation below fails on either.
            for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
                checked << info.Description;
        }, 900, "caCreateIdentVerifRequest");
        docId = LastDocId();
        ASSERT_GT(docId, before);

        // Input and check finished, the instruction is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses << SignedAndSent(window, docId, script, sent, [&] { EXPECT_EQ(passwords, 1); });
        // With no package, or more than one, the map stays empty and the loop is passed over:
        // packageFault keeps "(no package)" and loaded stays 0.
        const QMap<QString, QByteArray> opened =
            sent.size() == 1 ? OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]) : QMap<QString, QByteArray>();
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            // Must come first: it leaves the verified, unzipped XML in the content file, which the
            // schema check and the load both read.
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = QString::fromUtf8(xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, kAC023_OrderAC023Journey});
                packageFault.clear();
            } catch (const Exception& e) {
                packageFault = e.message();
            }
            // The file the depository receives loads back into the same request.
            Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
            loaded = LoadDocFromXMLFile(content, false, TDocStatus::dsUnknown, QString());
            // Takes off the four characters of '-old' again, so "15-old" becomes "15"; the printed
            // form is compared with this number later.
            Exec(QStringLiteral("update orders set contr_d_id = left(contr_d_id, length(contr_d_id) - 4) "
                                "where doc_id = %1")
                     .arg(docId));
        }

        // The print form in its preview, rendered to PDF.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("orderac023.pdf"));
    });
    EXPECT_EQ(pageId, QStringLiteral("AC023_1"));
    EXPECT_TRUE(pages.join(QLatin1Char('/')).startsWith(QStringLiteral("Рег. форма/"))) << pages.join('/').toStdString();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << checked.join(QLatin1Char('/')).toStdString();
    // HRB-12345 was never typed on the page: it comes from the participant's row set in SetUp.
    EXPECT_EQ(Stored(docId).toStdString(), QStringLiteral("KVB000000000|ARNU|HRB-12345|529900T8BM49AURSDO55|Участник торгов|"
                                            "+7-495-1234567|t").toStdString());
    // The statuses are joined by spaces, so this also proves that sending directly followed
    // signing.
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).contains(QStringLiteral("acSignDoc:SEND acSendDoc:WCONF")), true)
        << statuses.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    EXPECT_TRUE(orderXml.contains(QStringLiteral("529900T8BM49AURSDO55"))) << orderXml.toStdString();
    // Fatal, because the comparison after it needs the id of a document that was really loaded.
    ASSERT_GT(loaded, 0);
    EXPECT_NE(loaded, docId);
    // The creation time is read to the second the file keeps.
    EXPECT_EQ(Stored(loaded), Stored(docId));
    const QString number = Column(QStringLiteral("select contr_d_id from orders where doc_id = %1").arg(docId));
    for (const QString& part : {number, QStringLiteral("529900T8BM49AURSDO55"), QStringLiteral("+7-495-1234567")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

} // namespace
