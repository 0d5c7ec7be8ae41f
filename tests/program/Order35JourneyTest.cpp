// The securities crediting order (order 35) through InstallProgram(): the
// new-order dialog does not offer order 35, so the test makes the document in
// the format the start switched to; it opens on its page "35_11", where the
// receiver's account and section, the place of settlement, the sender, the
// security, two base documents, an encumbrance and two additional parameters
// are filled; checked and saved; written to its exchange file, which keeps to
// the orders' schema and loads back into the same rows; and printed.
#include "CreditingJourney.h"

#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/crediting/Order3536AddInfoFrame.h"
#include "pages/orders-operations/crediting/Order3536AddInfoPages.h"

#include <utility>

namespace {

class Order35Journey : public CreditingJourney
{
protected:
    // An order 35 of the active format; its document id.
    int AddOrder35() { return AddOrder(ActiveDescriptor(QStringLiteral("35")), QStringLiteral("CR-35")); }
};

TEST_F(Order35Journey, TheCreditingOrderOpensOnItsNewestPageIsFilledSavedWrittenLoadedBackAndPrinted)
{
    QString pageId;
    QStringList checked;
    QStringList errorLines;
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString today = Clock::now().date().toString(Qt::ISODate);
    const QString file = m_exchange.file(QStringLiteral("order35.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        Exec(QStringLiteral(
            "insert into order35_add_param (code, item_name, f_active, param_type, f_multi, f_check_swift_symb, "
            "param_value_length) values ('J35FREE', 'Условие расчетов', '1', '2', '0', '1', '35'), "
            "('J35CNTR', 'Страна', '1', '3', '0', '0', '0');"
            "insert into countries (country_code, short_name) select 'RU', 'Россия' where not exists "
            "(select 1 from countries where country_code = 'RU')"));
        docId = AddOrder35();
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        MakeCurrent(window, docId);

        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            auto* page = ShownPage<TfrmOrder35View11>(*edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            // The receiver, the place of settlement, the sender and the security, as the user types them.
            Type(*page->Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
            Type(*page->FrameRegistratorCode->edReestrCode, QStringLiteral("REG35"));
            // The sender on his frame with the identity documents.
            Type(*page->frameSenderEx->edClientCode, QStringLiteral("SND35"));
            TypeLine(*page->frameSenderEx->edFullName, QStringLiteral("ООО Отправитель"));
            TypeLine(*page->frameSenderEx->edAccount, QStringLiteral("01"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("S35A"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("25"));
            // Two base documents dated today, as the list's add command starts them.
            for (const char* number : {"Д-1", "Д-2"}) {
                page->OrderDocBasesFrame->AddRecordWithKeys();
                TKVBBatchQuery& bases = page->DocBases();
                bases.FieldByName(QStringLiteral("kvb_code")).SetAsString(QStringLiteral("DOG"));
                bases.FieldByName(QStringLiteral("partad_code")).SetAsString(QStringLiteral("AGRE"));
                bases.FieldByName(QStringLiteral("doc_name")).SetAsString(QStringLiteral("Договор"));
                bases.FieldByName(QStringLiteral("ddoc_num")).SetAsString(QString::fromUtf8(number));
                bases.FieldByName(QStringLiteral("ddoc_date")).SetAsDateTime(Clock::now());
                bases.Post();
            }
            page->OrderDocBasesFrame->SetModified(true);
            // The securities encumbered: the box ticked and one encumbrance of the
            // pledge kind, which in order 35 takes only its kind.
            page->EncumbrancesFrameEnableCheckBox->click();
            QApplication::processEvents();
            TKVBBatchQuery& encumbrances = page->EncumbrancesListFrame->DataSet();
            page->EncumbrancesListFrame->AddRecordWithKeys();
            encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLDG"));
            encumbrances.Post();
            page->EncumbrancesListFrame->SetModified(true);
            // Two additional parameters, as their editor writes them.
            for (const auto& [code, value] : {std::pair{"J35FREE", "SETTLE FAST"}, std::pair{"J35CNTR", "RU"}}) {
                TOrder3536AddInfoFrame& params = *page->AddInfo().Frame();
                params.AddRecordWithKeys();
                TDataSet& rows = *params.ds()->DataSet();
                rows.FieldByName(QStringLiteral("param_code")).SetAsString(QString::fromLatin1(code));
                rows.FieldByName(QStringLiteral("param_name")).SetAsString(QString::fromLatin1(code));
                rows.FieldByName(QStringLiteral("param_value")).SetAsString(QString::fromLatin1(value));
                rows.Post();
            }
            QApplication::processEvents();
            Picture(*edit, QStringLiteral("order35-journey-filled.png"));
            checked = CheckAndSave(*edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();

        // "Выгрузить" writes the exchange file, loaded back as the automatic
        // import loads it; the print form rendered to PDF.
        schemaFault = WrittenAndChecked(window, docId, file);
        copy = LoadedBack(docId, file);
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order35-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 422);
    // "35_11" opens the newest page of order 35, the one with the additional parameters.
    EXPECT_EQ(pageId, QStringLiteral("35_11"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 422 and page_number = 1")),
              QStringLiteral("35_11"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join(QLatin1Char('/')).toStdString();
    const QString expected = QStringLiteral("T10DEP2/MS0000000033/00000000000000003/REG35/SND35/ООО Отправитель/01/"
                                            "S35A/25/Y/DOG:Д-1:%1,DOG:Д-2:%1/PLDG")
                                 .arg(today);
    EXPECT_EQ(Column(Stored(docId)), expected);
    EXPECT_EQ(schemaFault, QString());
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(Stored(copy)), expected);
    // The additional parameters were written after the body and came back with the copy.
    const QString parameters = QStringLiteral("select string_agg(param_code || '=' || param_value, ',' order by "
                                              "param_code) from order35_36_add_info where doc_id = %1");
    EXPECT_EQ(Column(parameters.arg(docId)), QStringLiteral("J35CNTR=RU,J35FREE=SETTLE FAST"));
    EXPECT_EQ(Column(parameters.arg(copy)), QStringLiteral("J35CNTR=RU,J35FREE=SETTLE FAST"));
    for (const char* part : {"J35FREE", "SETTLE FAST", "J35CNTR"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part;
    for (const char* part : {"Получатель", "Счет депо", "MS0000000033", "Регистратор/депозитарий (место расчета)",
                             "REG35", "Регистратор «Восток»", "Документы-основания", "Д-2",
                             "Сведения об обременении ценных бумаг", "Код вида обременения", "PLDG"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
