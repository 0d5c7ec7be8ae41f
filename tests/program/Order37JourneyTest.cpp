// The crediting order from the registrar (order 37) through InstallProgram():
// the new-order dialog does not offer order 37, so the test makes the document
// in the format the start switched to; opened from the document list, it shows
// its newest page "37_11", where the receiver, the place of settlement, the
// sender and the security are typed and two additional parameters are added
// through their editor, one of free text and one chosen among the country
// codes; checked and saved, signed with the test PKI and sent over the
// exchange folder in a package whose XML keeps to the orders' schema, and
// printed from the list with both parameters.
#include "CreditingJourney.h"

#include "core/files/ZipUtils.h"
#include "directories/requisites/CustomList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/RegistratorCode.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/crediting/Order3536AddInfoForm.h"
#include "pages/orders-operations/crediting/Order3536AddInfoFrame.h"
#include "pages/orders-operations/crediting/Order3536AddInfoPages.h"

#include <QPushButton>
#include <QToolButton>

namespace {

class Order37Journey : public CreditingJourney
{
protected:
    // One parameter added as the user adds it: "Добавить", the code typed, the
    // value typed or chosen, OK. What kept the editor open, empty when it closed.
    QString AddParameter(TOrder3536AddInfoFrame& list, const QString& code, const QString& value)
    {
        QString refused = QStringLiteral("no editor");
        Answered<TOrder3536AddInfoForm>(
            [&](TOrder3536AddInfoForm& editor) {
                Type(*editor.ceParamCode, code);
                if (editor.ListShown()) {
                    const int index = editor.dbcbParamDictValue->findText(value);
                    editor.dbcbParamDictValue->setCurrentIndex(index);
                    emit editor.dbcbParamDictValue->activated(index);
                } else {
                    TypeLine(*editor.dbedParamFreeValue, value);
                }
                QApplication::processEvents();
                editor.btOk->click();
                QApplication::processEvents();
                refused = editor.isVisible() ? Texts().join(QLatin1Char('/')) : QString();
            },
            [&] { list.bt_Add->click(); });
        return refused;
    }
};

TEST_F(Order37Journey, TheRegistrarsCreditingOrderWithTwoParametersIsSignedSentAndPrinted)
{
    QString pageId;
    QStringList added;
    QStringList checked;
    QStringList errorLines;
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    QString orderXml;
    QString printed;
    int descriptor = 0;
    // The newest descriptor of order 37, the one with the additional parameters.
    const int docId = AddOrder(424, QStringLiteral("CR-37"));
    descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        Exec(QStringLiteral(
            "insert into order35_add_param (code, item_name, f_active, param_type, f_multi, f_check_swift_symb, "
            "param_value_length) values ('J37FREE', 'Условие расчетов', '1', '2', '0', '1', '35'), "
            "('J37CNTR', 'Страна регистрации', '1', '3', '0', '0', '0');"
            "insert into countries (country_code, short_name) select 'RU', 'Россия' where not exists "
            "(select 1 from countries where country_code = 'RU')"));

        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder37View11>(edit);
            ASSERT_NE(page, nullptr);
            pageId = page->Description().id;
            Type(*page->Control<TCodeEdit>(QStringLiteral("edDeponent")), QStringLiteral("T10DEP2"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccount")), QStringLiteral("MS0000000033"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSection")), QStringLiteral("00000000000000003"));
            Type(*page->FrameRegistratorCode->edReestrCode, QStringLiteral("REG35"));
            // The sender, typed into his block.
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSenderName")), QStringLiteral("ООО Отправитель"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edSenderAccount")), QStringLiteral("01"));
            Type(*page->Control<TCodeEdit>(QStringLiteral("edSecurity")), QStringLiteral("S35A"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edQuantity")), QStringLiteral("40"));
            TOrder3536AddInfoFrame& list = *page->AddInfo().Frame();
            added << AddParameter(list, QStringLiteral("J37FREE"), QStringLiteral("SETTLE FAST"))
                  << AddParameter(list, QStringLiteral("J37CNTR"), QStringLiteral("RU"));
            Picture(edit, QStringLiteral("order37_11-journey-filled.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });

        // Input and check finished, the order is signed and sent.
        const int category = ListingCategory(docId);
        ASSERT_TRUE(ShowInList(window, docId, category)) << "category " << category;
        JourneyModalScript script;
        statuses = SignedAndSent(window, docId, script, sent);
        ReadSentOrder(sent, descriptor, orderXml, packageFault);

        // Printed from the list.
        ASSERT_TRUE(ShowInList(window, docId, category));
        printed = PreviewedPdf(window, script, QStringLiteral("order37-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 424);
    EXPECT_EQ(pageId, QStringLiteral("37_11"));
    EXPECT_EQ(added, (QStringList{QString(), QString()}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")})
        << errorLines.join(QLatin1Char('\n')).toStdString() << "\n" << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select string_agg(param_code || '=' || param_name || '=' || param_value, ',' "
                                    "order by param_code) from order35_36_add_info where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("J37CNTR=Страна регистрации=RU,J37FREE=Условие расчетов=SETTLE FAST"));
    EXPECT_EQ(sent.size(), 1) << statuses.join(QLatin1Char(' ')).toStdString() << "\n"
                              << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(packageFault, QString()) << orderXml.toStdString();
    for (const char* part : {"<order_t_id>37</order_t_id>", "<security_c>S35A</security_c>",
                             "<param_code>J37FREE</param_code>", "<param_value>SETTLE FAST</param_value>",
                             "<param_code>J37CNTR</param_code>", "<param_value>RU</param_value>"})
        EXPECT_TRUE(orderXml.contains(QString::fromUtf8(part))) << part << "\n" << orderXml.toStdString();
    for (const char* part : {"J37FREE", "SETTLE FAST", "J37CNTR", "Страна регистрации", "MS0000000033", "REG35"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

} // namespace
