// The rest-disclosure summary of an order 62 worked on in the program as
// InstallProgram() assembles it: a list of version 3 loaded from its file as
// the user loads orders, changing an earlier list of a corporate action that
// another order has already disclosed in part. The summary shows that order
// and what it leaves undisclosed, a security is added through the item
// dialog, the totals are computed, the owner-list editor shows the same
// rows, and the document saves, reopens with its rows and total, and is
// written to a file the orders' schema takes.
#include "DialogAnswers.h"
#include "LoadedOrder62.h"
#include "ProgramWalkSupport.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/editor/OlSummaryItem.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XMLDocHelper.h"
#include "xml/XsdValidation.h"
#include "xml/docs/DocToXML.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableWidget>

namespace {

class OwnerListSummaryJourney : public ProgramWalkWithUpdateLibrary
{
protected:
    // The corporate action, the account's reported rest of SEC62 and an
    // executed order of it that disclosed 40; the corporate action's id.
    int AddCorpActionWithAnOrder()
    {
        const int caDoc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (now(), 'CORPACT', "
                                                "'CA-S62', 'OLNEW', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        const int id = Scalar(QStringLiteral("select coalesce(max(corp_action_id), 0) + 1 from ol_corp_actions")).toInt();
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, reference) values (%1, %2, 'CA-S62')")
                 .arg(id)
                 .arg(caDoc));
        Exec(QStringLiteral("insert into ol_corp_action_rests (ol_carest_id, corp_action_id, rest_type, depo_acc_c, "
                            "security_c, short_name, state_regi, rest) values ((select coalesce(max(ol_carest_id), 0) + 1 "
                            "from ol_corp_action_rests), %1, '1', '12345', 'SEC62', 'Бумага 62', 'RN-62', '150')")
                 .arg(id));
        // The corporate action's notification.
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, corp_add_t, transf_pro) values (%1, %2, "
                            "'1', 'N')")
                 .arg(caDoc)
                 .arg(id));
        // SEC62 in whole securities and in tenths.
        Exec(QStringLiteral("insert into securities (security_c, short_name, state_regi, isactive) select 'SEC62', "
                            "'Бумага 62', 'RN-62', 'Y' where not exists (select 1 from securities where security_c = "
                            "'SEC62')"));
        Exec(QStringLiteral("insert into securities (security_c, short_name, state_regi, isactive, "
                            "integer_part_fi_kvb_code, denominator) values ('SEC62F', 'Десятые 62', 'RN-62F', 'Y', "
                            "'SEC62', 10)"));
        const int other = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-03-11 "
                                                "10:00:00', 'ORDER', 'OTHER-62', 'EXECUTE', 'WORK', 'N', 'Y') "
                                                "returning doc_id"))
                              .toInt();
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, account_code, message_function) values "
                            "(%1, %2, '12345', 'NEWM')")
                 .arg(other)
                 .arg(id));
        Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, rest, added, "
                            "deleted) values ((select coalesce(max(ol_order62_rest_id), 0) + 1000 from "
                            "ol_order62_rest), %1, 'SEC62', '150', '40', '0')")
                 .arg(other));
        return id;
    }

    TempDir m_files;
};

TEST_F(OwnerListSummaryJourney, TheSummaryShowsTheOtherOrdersTakesASecurityAndSaves)
{
    const QString order62 = WriteOwnerListFile(
        m_files.file(QStringLiteral("order62.xml")), QStringLiteral("S-62"),
        QStringLiteral("<register_list><register_list_category>ADD</register_list_category><shareholder>"
                       "<shareholder_id><id>SH1_1</id></shareholder_id>"
                       "<account_dtls><account_id><id>SH1_01</id></account_id><account_type>01</account_type></account_dtls>"
                       "<shareholder_info><shareholder_dtls><id><id>SH1</id></id><name>Петров Пётр Петрович</name>"
                       "<individual_or_entity>INDV</individual_or_entity></shareholder_dtls></shareholder_info>"
                       "<security_balances><security_balance><security><proprietary_security_code><id>SEC62</id>"
                       "<issuer>TESK</issuer></proprietary_security_code></security><total><units>100</units></total>"
                       "</security_balance></security_balances></shareholder></register_list>"));
    const QString written = m_files.file(QStringLiteral("written.xml"));
    const int corpAction = AddCorpActionWithAnOrder();
    QString loadFailure;
    int doc = 0;
    bool modern = false;
    QStringList otherOrders;
    QString otherTotals;
    bool panelShown = false;
    QString added;
    QString editorRows;
    QString editorCount;
    QStringList messages;
    QStringList checkLines;
    Walk([&](TfrmMain&) {
        const TLoadedOrder62 loaded = LoadOrder62(db(), order62, "S-62");
        if (!loaded.failure.isEmpty()) {
            loadFailure = loaded.failure;
            return;
        }
        doc = loaded.doc;
        ASSERT_NE(doc, 0);
        // The list changes the corporate action's earlier one, as its page sets it.
        TKVBADOQuery& header = *loaded.header;
        header.Edit();
        header.FieldByName(QStringLiteral("message_function")).SetAsString(QStringLiteral("AMND"));
        header.FieldByName(QStringLiteral("corp_action_id")).SetAsInteger(corpAction);
        header.FieldByName(QStringLiteral("account_code")).SetAsString(QStringLiteral("12345"));
        if (TField* section = header.FindField(QStringLiteral("section_code")))
            section->Clear();
        header.Post();
        TDBOrder62 order(doc);
        order.SettblOrder62(&header);
        order.SetDestination(o62dChange);
        SetCurrentDBOrder62(&order);
        for (int set : {int(o62RegisterList), int(o62Shareholders), int(o62SecBalances), int(o62OrderRest)})
            order.tbl(set).First();
        modern = order.IsModern62Order();
        // The rests of the account from the corporate action, as the page takes them when it is linked.
        order.RefreshRestsFromCorpActions(QStringLiteral("12345"), QString(), false);
        RecordingMessageService answers;
        ScopedMessageService service(answers);
        {
            TfrmOlSummary summary;
            summary.IsShowTotals = true;
            summary.SetVisibleOtherOrderSecurity(true);
            summary.SetDataSet(&order.tblOrderRest());
            summary.CalcTotal();
            for (const auto& o : summary.tbOrder())
                otherOrders << o.docInfo + QLatin1Char(':') + o.messageFunction + QLatin1Char(':') + o.add;
            for (const auto& s : summary.tbSecurity())
                otherTotals += s.securityCode + QLatin1Char(':') + s.rest + QLatin1Char(':') + s.totalAdd +
                               QLatin1Char(':') + s.total;
            summary.resize(1000, 420);
            summary.show();
            QApplication::processEvents();
            panelShown = summary.pOtherOrder->isVisible();
            summary.grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) +
                                QStringLiteral("/ol-summary-journey.png"));

            // "Добавить": the tenths of SEC62 chosen in the dialog with 20 of them.
            WhenShown<TfrmSummaryItem>([&](TfrmSummaryItem& item) {
                TDataSet& row = order.tblOrderRest();
                // The code chosen in the lookup's dialog goes into the row and the edit.
                row.FieldByName(QStringLiteral("security_code")).SetAsString(QStringLiteral("SEC62F"));
                item.edSecurityCode->SetText(QStringLiteral("SEC62F"));
                answers.Answer(IDYES); // the directory's data are taken
                item.edSecurityCodeCodeChange(ccAfterDialog);
                row.FieldByName(QStringLiteral("rest")).SetAsString(QStringLiteral("20"));
                answers.Answer(IDYES); // 2 whole securities less
                OrderSyntaxChecker().BeginChecking();
                item.SyntaxCheck();
                checkLines = OrderSyntaxChecker().ErrorLines();
            });
            summary.bt_AddClick();
            added = order.tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("SEC62F"))
                        ? order.tblOrderRest().FieldByName(QStringLiteral("state_regi")).AsString() + QLatin1Char(':') +
                              order.tblOrderRest().FieldByName(QStringLiteral("total")).AsString()
                        : QString();
        }
        {
            // The owner-list editor shows the same securities and the count of owners.
            TfrmO62_OwnerList editor;
            editor.show();
            QTest::qWait(100);
            editorRows = QString::number(editor.frmOlSummary->grid->model()->rowCount());
            editorCount = editor.frmOlSummary->lblTotal->text();
            editor.grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) +
                               QStringLiteral("/ol-editor-summary-journey.png"));
            editor.done(QDialog::Accepted);
        }
        messages = answers.Texts();
        SetCurrentDBOrder62(nullptr);
        order.UpdateChange();
        DocToXMLFile(doc, written, false, QStringLiteral("XML"));
    });
    ASSERT_TRUE(loadFailure.isEmpty()) << loadFailure.toStdString();
    EXPECT_TRUE(modern) << "a list of version 3 under a corporate action is a modern order";
    EXPECT_TRUE(otherOrders.contains(QStringLiteral("№ OTHER-62 от 11.03.2026:NEWM:40")))
        << otherOrders.join(QLatin1Char('\n')).toStdString();
    // 150 reported, 40 disclosed by the other order: 110 left to this one.
    EXPECT_EQ(otherTotals, QStringLiteral("SEC62:150:40:110"));
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(checkLines, QStringList()) << checkLines.join(QLatin1Char('\n')).toStdString();
    // (The editor's own check of the list follows them when it closes.)
    ASSERT_GE(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.at(0), QStringLiteral("Обновить реквизиты бумаги из справочника?"));
    EXPECT_EQ(messages.at(1), QStringLiteral("Уменьшить количество целых ценных бумаг \"SEC62 - Бумага 62\" на \"2\" шт., "
                                             "согласно введённым дробным бумагам \"SEC62F - Десятые 62\" в количестве "
                                             "\"20\" шт.?"))
        << messages.at(1).toStdString();
    EXPECT_EQ(added, QStringLiteral("RN-62F:20")) << added.toStdString();
    EXPECT_EQ(editorRows, QStringLiteral("2"));
    EXPECT_EQ(editorCount, QStringLiteral("1"));
    // Reopened: the rows and the header's total.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(security_code || ':' || coalesce(rest, '-') || ':' || "
                                    "coalesce(opened, '-') || ':' || coalesce(total, '-'), ',' order by security_code) "
                                    "from ol_order62_rest where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("SEC62:148:40:8,SEC62F:20:-:20"))
        << Column(QStringLiteral("select string_agg(security_code || ':' || coalesce(rest, '-'), ',') from "
                                 "ol_order62_rest where doc_id = %1")
                      .arg(doc))
               .toStdString();
    EXPECT_EQ(Column(QStringLiteral("select total_rest from ol_order62 where doc_id = %1").arg(doc)),
              QStringLiteral("SEC62F 20, SEC62 8"))
        << Column(QStringLiteral("select total_rest from ol_order62 where doc_id = %1").arg(doc)).toStdString();
    TXMLParseError error;
    const std::shared_ptr<const TCompiledSchema> schema =
        CompileSchema(WriteDescriptorSchema(503, m_files.file(QStringLiteral("schema503.xsd"))), error);
    ASSERT_TRUE(schema) << error.Reason.toStdString();
    TXMLDocHelper xml;
    xml.LoadFromFile(written);
    EXPECT_EQ(schema->Validate(xml.Intf()).Reason, QString()) << schema->Validate(xml.Intf()).Reason.toStdString();
}

} // namespace
