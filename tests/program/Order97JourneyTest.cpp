// Order 97 through InstallProgram(): the new-order dialog does not offer it,
// so the order is made in its descriptor as the update and the start leave it
// (one rule with two addresses) and opened from the document list on its
// page. A rule with two addresses of its own is added in its editor, a SWIFT
// setting in its own, the new rule (added last) moved up; checked and saved,
// written to its exchange file, which keeps to the orders' schema and is read
// back by the order's converter into the same rows, printed with each rule's
// addresses under it, signed and sent over the exchange folder in a package
// valid against that schema.
#include "OrderJourney.h"

#include "core/data/KVBBatchQuery.h"
#include "unloaders/CustomDocUnloader.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/reports97/Order97ChangeRuleForm.h"
#include "pages/orders-operations/reports97/Order97ChangeRulesFrame.h"
#include "pages/orders-operations/reports97/Order97Page.h"
#include "pages/orders-operations/reports97/Order97SwiftReportForm.h"
#include "pages/orders-operations/reports97/Order97SwiftReportsFrame.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"

#include <QToolButton>

namespace {

constexpr int kDescriptor97 = 513;

class Order97Journey : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into o97_swift_type (code, name) values ('MT535', 'Выписка');"
            "insert into o97_report_config (report_group_code, report_group_name, order_type_code, report_type_code, "
            "swift_type_code, in_use, f_replace_swift, report_type_code_name) values "
            "('2', 'указанные типы отчетов', '10', 'GS001', 'MT535', 'Y', 0, 'Поручение 10')"));
    }

    static QString Rules(int docId)
    {
        return QStringLiteral("select string_agg(concat_ws('|', r.priority, r.order_change_rule_id > 0, r.send_mode, "
                              "(select string_agg(e.email_name, ',' order by e.email_id) from order_emails e where "
                              "e.order_change_rule_id = r.order_change_rule_id)), ';' order by r.priority) from "
                              "order97_change_rule r where r.doc_id = %1")
            .arg(docId);
    }
};

TEST_F(Order97Journey, ARuleAndASwiftSettingAreAddedMovedSavedWrittenPrintedAndSent)
{
    int docId = 0;
    bool offered = true;
    QString descriptor;
    QString pageId;
    QStringList addressesRefused;
    bool ruleEditorOpened = false;
    bool swiftEditorOpened = false;
    QStringList checked;
    QStringList errorLines;
    int readBack = 0;
    QString printed;
    bool upEnabled = false;
    int movedKey = 0;
    QString schemaFault = QStringLiteral("(not written)");
    QStringList statuses;
    QStringList sent;
    QString packageFault = QStringLiteral("(no package)");
    const QString file = m_exchange.file(QStringLiteral("order97.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), m_exchange.file(QStringLiteral("out")));
        ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), m_exchange.file(QStringLiteral("in")));
        QDir().mkpath(m_exchange.file(QStringLiteral("out")));
        PutInUse(QStringLiteral("97"), QStringLiteral("Изменение порядка направления отчетов"));
        // The descriptor as the update and the start's new formats leave it: in use, over
        // the orders' schema, printed from the converter's print file.
        descriptor = Column(QStringLiteral("select concat_ws('|', od.isactive, od.xml_schema_id, p.xml_template_name, "
                                           "r.print_form_id) from order_descriptors od left join xml_templates p on "
                                           "p.xml_template_id = od.xml_print_template_id left join rpt_rel_od r on "
                                           "r.order_desc_id = od.order_desc_id and r.isactive = 'Y' where "
                                           "od.order_desc_id = %1")
                                .arg(kDescriptor97));
        // The new-order dialog does not offer the order.
        {
            JourneyModalScript offer;
            offer.Then([&](QWidget& modal) {
                auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
                ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
                dialog->ed_ORDER_T_ID->SetText(QStringLiteral("97"));
                offered = dialog->ed_ORDER_T_ID->Find();
                dialog->reject();
            });
            Trigger(window, "acCreateNewOrder");
            EXPECT_TRUE(offer.Done());
        }
        docId = AddOrder(kDescriptor97, QStringLiteral("TR-97"));
        Exec(QStringLiteral("insert into order97 (doc_id, reciv_code) values (%1, 'T10DEP1');"
                            "update orders set expirat_dt = execute_dt where doc_id = %1;"
                            "insert into order97_change_rule (order_change_rule_id, doc_id, priority, prolong, "
                            "report_group, oper_type, send_mode) values (-9701, %1, 1, 'N', '1', '1', '1');"
                            "insert into order_emails (email_id, order_change_rule_id, doc_id, email_name) values "
                            "(-9712, -9701, %1, 'first@example.ru'), (-9711, -9701, %1, 'second@example.ru')")
                 .arg(docId));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder97View1>(edit);
            ASSERT_NE(page, nullptr) << "no page order97";
            pageId = page->Description().id;
            TOrder97ChangeRulesFrame& rules = *page->RulesFrame();
            // A rule sent by MAIL to two addresses of its own, typed in its address list.
            ruleEditorOpened = Answered<TOrder97ChangeRuleForm>(
                [&](TOrder97ChangeRuleForm& editor) {
                    editor.resize(editor.sizeHint());
                    for (const char* address : {"third@example.ru", "fourth@example.ru"}) {
                        const bool typed = Answered<TOrderEmailForm>(
                            [&](TOrderEmailForm& email) {
                                TypeLine(*email.EmailEdit, QLatin1String(address));
                                email.btOk->click();
                                QApplication::processEvents();
                                if (email.isVisible())
                                    addressesRefused << QLatin1String(address) + QStringLiteral(": ") +
                                                            Texts().join(QLatin1Char('/'));
                            },
                            [&] { editor.OrderEmailFrame->bt_Add->click(); });
                        if (!typed)
                            addressesRefused << QLatin1String(address) + QStringLiteral(": no editor");
                    }
                    Picture(editor, QStringLiteral("order97-journey-rule.png"));
                    editor.btOk->click();
                    QApplication::processEvents();
                    EXPECT_FALSE(editor.isVisible()) << Texts().join('/').toStdString();
                },
                [&] { rules.bt_Add->click(); });
            // A SWIFT setting of the configured SWIFT type.
            swiftEditorOpened = Answered<TOrder97SwiftReportForm>(
                [&](TOrder97SwiftReportForm& editor) {
                    editor.resize(editor.sizeHint());
                    Type(*editor.SwiftTypeCodeEdit, QStringLiteral("MT535"));
                    editor.btOk->click();
                    QApplication::processEvents();
                    EXPECT_FALSE(editor.isVisible()) << Texts().join('/').toStdString();
                },
                [&] { page->SwiftFrame()->bt_Add->click(); });
            // The new rule, last, moved up.
            page->RulesQr().Last();
            QApplication::processEvents();
            upEnabled = rules.btUp->isEnabled();
            rules.btUp->click();
            QApplication::processEvents();
            movedKey = page->RulesQr().RecNo() == 1 ? page->RulesQr().FieldByName(QStringLiteral("order_change_rule_id")).AsInteger() : 0;
            Picture(edit, QStringLiteral("order97-journey-page.png"));
            checked = CheckAndSave(edit);
            errorLines = OrderSyntaxChecker().ErrorLines();
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        // The file read back by its converter into an order of its own.
        std::unique_ptr<TCustomDocUnloader> converter;
        if (UnloaderCollection().FindByFile(file, converter)) {
            readBack = AddOrder(kDescriptor97, QStringLiteral("TR-97-B"));
            converter->LoadFromFile(file, readBack, 0);
        }
        ScopedDialogRunner runner(AnswerJourneyKeyPassword);
        // One script at a time: a script left with no handler closes the next window as unexpected.
        {
            JourneyModalScript script;
            printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order97-journey.pdf"));
        }
        MakeCurrent(window, docId);
        {
            JourneyModalScript sending;
            statuses = SignedAndSent(window, docId, sending, sent);
        }
        const QMap<QString, QByteArray> opened =
            sent.size() == 1 ? OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]) : QMap<QString, QByteArray>();
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, kDescriptor97});
                packageFault.clear();
            } catch (const Exception& e) {
                packageFault = e.message();
            }
        }
    });
    EXPECT_FALSE(offered);
    EXPECT_EQ(descriptor.toStdString(), "Y|1|GF097|116");
    EXPECT_EQ(pageId, QStringLiteral("order97"));
    EXPECT_TRUE(addressesRefused.isEmpty()) << addressesRefused.join('\n').toStdString();
    EXPECT_TRUE(ruleEditorOpened);
    EXPECT_TRUE(swiftEditorOpened);
    EXPECT_TRUE(upEnabled);
    EXPECT_GT(movedKey, 0) << "the new rule is not first after the move";
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errorLines.join('\n').toStdString();
    // The moved rule first; the rule it passed keeps its key and its addresses.
    EXPECT_EQ(Column(Rules(docId)).toStdString(),
              "1|t|1|third@example.ru,fourth@example.ru;2|f|1|first@example.ru,second@example.ru");
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', s_priority, s_prolong, s_swift_type, s_oper_type) from "
                                    "order97_swift_report where doc_id = %1")
                         .arg(docId))
                  .toStdString(),
              "1|N|MT535|1");
    EXPECT_EQ(schemaFault, QString()) << schemaFault.toStdString();
    // Read back: the same receiver, rules with their addresses and SWIFT setting.
    ASSERT_GT(readBack, docId);
    const auto contents = [&](int doc) {
        return Column(QStringLiteral("select concat_ws('#', (select reciv_code from order97 where doc_id = %1), "
                                     "(select string_agg(concat_ws('|', r.priority, r.prolong, r.report_group, "
                                     "r.oper_type, r.send_mode, (select string_agg(e.email_name, ',' order by "
                                     "e.email_name) from order_emails e where e.order_change_rule_id = "
                                     "r.order_change_rule_id and e.doc_id = r.doc_id)), ';' order by r.priority) from "
                                     "order97_change_rule r where r.doc_id = %1), (select string_agg(concat_ws('|', "
                                     "s.s_priority, s.s_prolong, s.s_swift_type, s.s_oper_type), ';') from "
                                     "order97_swift_report s where s.doc_id = %1))")
                          .arg(doc));
    };
    EXPECT_EQ(contents(readBack).toStdString(), contents(docId).toStdString());
    EXPECT_EQ(contents(docId).toStdString(),
              "T10DEP1#1|N|1|1|1|fourth@example.ru,third@example.ru;2|N|1|1|1|first@example.ru,second@example.ru#1|N|"
              "MT535|1");
    for (const char* part : {"Изменение стандартного порядка формирования и отправки отчетов", "first@example.ru",
                             "second@example.ru", "third@example.ru", "fourth@example.ru",
                             "Особенности отправки SWIFT отчетов", "MT535"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
    // Each rule's addresses are printed in its own block, which begins with its priority:
    // the moved rule's under priority 1, those of the rule it passed under priority 2.
    const auto ruleBlock = [&](const char* address) {
        const int at = printed.indexOf(QLatin1String(address));
        const int start = printed.lastIndexOf(QStringLiteral("Приоритет"), at);
        return at < 0 || start < 0 ? QString() : printed.mid(start, at - start).simplified();
    };
    for (const char* address : {"third@example.ru", "fourth@example.ru"})
        EXPECT_TRUE(ruleBlock(address).startsWith(QStringLiteral("Приоритет 1 "))) << address << "\n"
                                                                                  << printed.toStdString();
    for (const char* address : {"first@example.ru", "second@example.ru"})
        EXPECT_TRUE(ruleBlock(address).startsWith(QStringLiteral("Приоритет 2 "))) << address << "\n"
                                                                                  << printed.toStdString();
    EXPECT_EQ(sent.size(), 1) << statuses.join(' ').toStdString() << "\n" << Texts().join('/').toStdString();
    EXPECT_EQ(packageFault, QString()) << packageFault.toStdString();
}

} // namespace
