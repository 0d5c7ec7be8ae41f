// The registrar's owner list (4RESTR08, descriptor 335) of format FCDR_13_01
// through InstallProgram(): written by DocToXMLFile through the program's
// registry to a file valid against the version's schema (key 18), copied with
// its owner list under new ids and codes, and printed through its form to a
// PDF that shows the issuer, the record date and the owners.
#include "OrderJourney.h"

#include "core/data/DBLib.h"
#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/pages/RegisterOfShareholdersPage.h"

#include <QAction>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>

#include "EditWindowAnswers.h"

namespace {

constexpr int kReestr08Schema = 18;

class Reestr08Journey : public OrderJourney
{
protected:
    // An id above every stored one and every counter's.
    int Above(const char* table, const char* key)
    {
        return Scalar(QStringLiteral("select greatest(coalesce(max(%2), 0), 1000000) + 1 from %1")
                          .arg(QLatin1String(table), QLatin1String(key)))
            .toInt();
    }

    // A list of fund units at FCDR_13_01 in edit, addressed to the registrar:
    // its body, the account holder with a registration document, and one
    // register list of two owners with their balances; the document's id.
    int NewList()
    {
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('REG000000001', 'АО Регистратор', 'N', 'N', 'N') on conflict do nothing"));
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'TRANZIT', "
                                              "'СВ-8', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                            .toInt();
        const int version =
            Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                  "delivery_timed_out, order_desc_id, originator_code, recipient_code, doc_version_id, "
                                  "max_delivery_time) select %1, 'Y', 'N', 'N', 'N', 335, '%2', 'REG000000001', "
                                  "min(dv.doc_version_id), current_date + 10 from doc_versions dv join xml_schemas xs on "
                                  "xs.xml_schema_id = dv.xml_schema_id where dv.order_desc_id = 335 and xs.version = "
                                  "'FCDR_13_01' returning tranzit_doc_id")
                       .arg(doc)
                       .arg(kJourneyOwnCode))
                .toInt();
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' from "
                            "s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        Exec(QStringLiteral("insert into pg_register_of_shareholders (tranzit_doc_id, issuer_code, issuer_name, ogrn_code, "
                            "pif_reg_num, pif_name, corporate_action_code, record_date, message_function, "
                            "information_indicator, out_doc_num, in_doc_num) values (%1, 'ISS-1', 'АО Эмитент-Фонды', "
                            "'1027700000011', '1-01-00001-A', 'ПИФ Первый', 'DVCA', date '2024-01-15', 'NEWM', 'ADDB', "
                            "'ИСХ-8', 'ВХ-8')")
                 .arg(version));
        const int holder = Above("pg_person_dtl_info", "person_dtl_id");
        Exec(QStringLiteral("insert into pg_person_dtl_info (person_dtl_id, tranzit_doc_id, person_type, account_number, "
                            "account_type, person_name, ogrn, country, postal_index, address, firm_or_person) values "
                            "(%1, %2, 'D', 'ACC-D', 'NO', 'Депозитарий', '1027700000099', 'RU', '101000', 'Москва', "
                            "'LEGL')")
                 .arg(holder)
                 .arg(version));
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                            "doc_type_name, doc_num, doc_date, org) values (%1, %2, 'D', 'SVID', 'Свидетельство', '77-1', "
                            "date '2002-03-04', 'ИФНС 1')")
                 .arg(Above("person_reg_docs", "person_reg_doc_id"))
                 .arg(holder));
        const int list = Above("ol_register_list", "ol_register_id");
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) values "
                            "(%1, %2, 'ADD')")
                 .arg(list)
                 .arg(doc));
        // Each owner a Russian resident with an identity document, as the
        // list's check wants them.
        const struct
        {
            const char* code;
            const char* name;
            const char* total;
            const char* kind;
            const char* docType;
        } owners[] = {{"SH-L", "ООО Ромашка", "10", "LEGL", "OGRN"},
                      {"SH-I", "Иванов Иван Иванович", "5.5", "INDV", "PASS"}};
        for (const auto& owner : owners) {
            const int shareholder = Above("ol_shareholders", "ol_shareholder_id");
            Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                                "shareholder_code, sh_dtl_code, name, individual_or_entity, country, nationality) "
                                "values (%1, %2, 'ADD', '%3', '%3', '%4', '%5', 'RU', 'RU')")
                     .arg(shareholder)
                     .arg(list)
                     .arg(QLatin1String(owner.code), QString::fromUtf8(owner.name), QLatin1String(owner.kind)));
            Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                                "doc_num, doc_date, org) values (%1, %2, 'O2', '%3', '45-01', date '2005-06-07', "
                                "'ОВД района')")
                     .arg(Above("person_reg_docs", "person_reg_doc_id"))
                     .arg(shareholder)
                     .arg(QLatin1String(owner.docType)));
            Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                                "security_classification, state_reg_num, total_quantity) values (%1, %2, 'EQUT', "
                                "'1-01-00001-A', '%3')")
                     .arg(Above("ol_sec_balances", "ol_sec_balance_id"))
                     .arg(shareholder)
                     .arg(QLatin1String(owner.total)));
        }
        Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, tranzit_doc_id, security_code, state_regi, "
                            "sec_class, rest) values (%1, %2, '', '1-01-00001-A', 'EQUT', '15.5')")
                 .arg(Above("ol_order62_rest", "ol_order62_rest_id"))
                 .arg(version));
        return doc;
    }

    // The owners of the document's list: "code name" joined in code order.
    QString Owners(int doc)
    {
        return Column(QStringLiteral("select string_agg(s.shareholder_code || ' ' || s.name, ',' order by s.name) from "
                                     "ol_shareholders s join ol_register_list l on l.ol_register_id = s.ol_register_id "
                                     "where l.doc_id = %1")
                          .arg(doc));
    }

    // The document written by DocToXMLFile and checked against the version's
    // schema: the file's text, or why it failed.
    QString WrittenAndValid(int doc, const QString& name)
    {
        const QString file = m_exchange.file(name);
        try {
            DocToXMLFile(doc, file, false, QStringLiteral("XML"));
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(kReestr08Schema, true));
        } catch (const EValidateErorr& e) {
            return e.Reason;
        } catch (const Exception& e) {
            return e.message();
        }
        QFile written(file);
        return written.open(QIODevice::ReadOnly) ? AnsiToUnicode(written.readAll()) : QStringLiteral("(none)");
    }
};

TEST_F(Reestr08Journey, AListIsWrittenValidAndCopiedWithItsOwners)
{
    QString written;
    int doc = 0;
    int copy = 0;
    bool leftOpen = true;
    Journey([&](TfrmMain&) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        doc = NewList();
        written = WrittenAndValid(doc, QStringLiteral("reestr08.xml"));
        const int before = LastDocId();
        // The copy opens in its edit window, where the user presses OK.
        EditWindowAnswers copyWindow;
        try {
            DocManager().CopyDoc(doc);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        copy = LastDocId() > before ? LastDocId() : 0;
        // The copy's window took its owner list with it.
        leftOpen = CurrentDBOrder62() != nullptr;
    });
    EXPECT_TRUE(written.contains(QStringLiteral("<issuer><id><id>ISS-1</id><issuer>FCSM</issuer></id><id><id>"
                                                "1027700000011</id><issuer>OGRN</issuer></id>")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<name>Иванов Иван Иванович</name>"))) << written.toStdString();

    ASSERT_NE(copy, 0);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(Owners(doc), QStringLiteral("SH-I Иванов Иван Иванович,SH-L ООО Ромашка"));
    // The copy's owners are the same people under codes of their own.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(s.name, ',' order by s.name) from ol_shareholders s join "
                                    "ol_register_list l on l.ol_register_id = s.ol_register_id where l.doc_id = %1")
                         .arg(copy)),
              QStringLiteral("Иванов Иван Иванович,ООО Ромашка"));
    EXPECT_NE(Owners(copy), Owners(doc));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from ol_order62_rest r join tranzit_docs t on t.tranzit_doc_id = "
                                    "r.tranzit_doc_id and t.is_current = 'Y' where t.doc_id = %1")
                         .arg(copy)),
              QStringLiteral("1"));
}

TEST_F(Reestr08Journey, AListIsPrintedWithItsIssuerRecordDateAndOwners)
{
    QString printed;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        const int doc = NewList();
        ASSERT_TRUE(ShowInList(window, doc, ListingCategory(doc)));
        QTest::qWait(400);
        JourneyModalScript print;
        printed = PreviewedPdf(window, print, QStringLiteral("reestr08.pdf"));
    });
    for (const char* shown : {"АО Эмитент-Фонды", "Паевой инвестиционный фонд", "ПИФ Первый", "15.01.2024",
                              "ООО Ромашка", "Иванов Иван Иванович"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
}

// The list opened in the edit window through the program: its manual entry
// page is the second version's, with the stored header; "Список / изменения"
// opens the owner-list editor over the list, where one owner is removed;
// the editor's OK keeps the change and the document's OK writes it.
TEST_F(Reestr08Journey, AListsOwnerIsRemovedInTheEditorAndTheListSaved)
{
    int doc = 0;
    QStringList tree;
    QStringList editorTexts;
    QStringList saved;
    bool editorStayedOpen = false;
    const std::function<void(TfrmEditOrder&, JourneyModalScript&)> InWindow = [&](TfrmEditOrder& edit,
                                                                                    JourneyModalScript&) {
        auto* page = ShownPage<TFrameRegisterOfShareholders2>(edit);
        ASSERT_NE(page, nullptr) << "the manual entry page is not the second version's";
        EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("issuer_name")).AsString(),
                  QStringLiteral("АО Эмитент-Фонды"));
        Picture(edit, QStringLiteral("reestr08-manual-entry.png"));
        // The editor runs in its own loop, answered from there: a script's
        // handler would wait for ever on a window it opened itself.
        const bool opened = Answered<TfrmO62_OwnerList>(
            [&](TfrmO62_OwnerList& editor) {
                QTest::qWait(200); // the owners' tree is built once the editor is shown
                // The tree as the user reads it: the list, then each owner under it.
                const QAbstractItemModel* model = editor.tlClients->model();
                const QModelIndex root = editor.tlClients->rootIndex();
                for (int i = 0; i < model->rowCount(root); ++i) {
                    const QModelIndex list = model->index(i, 0, root);
                    tree << list.data().toString();
                    for (int j = 0; j < model->rowCount(list); ++j)
                        tree << model->index(j, 0, list).data().toString().section(QLatin1Char('\r'), 0, 0);
                }
                const int removed =
                    Scalar(QStringLiteral("select ol_shareholder_id from ol_shareholders where shareholder_code = "
                                          "'SH-I' and ol_register_id in (select ol_register_id from "
                                          "ol_register_list where doc_id = %1)")
                               .arg(doc))
                        .toInt();
                editor.OpenPage(removed);
                QApplication::processEvents(); // the editor follows the node made current
                Picture(editor, QStringLiteral("reestr08-owner-list-editor.png"));
                journeyMessages.Answer(IDYES); // "Вы уверены, что хотите удалить запись?"
                editor.btDel->trigger();
                editorTexts = Texts();
                editor.done(QDialog::Accepted);
                QApplication::processEvents();
                editorStayedOpen = editor.isVisible();
            },
            [&] { page->btShowRegisterList->click(); });
        EXPECT_TRUE(opened);
        saved = CheckAndSave(edit);
        saved << OrderSyntaxChecker().ErrorLines();
    };
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        doc = NewList();
        ASSERT_TRUE(ShowInList(window, doc, ListingCategory(doc)));
        QTest::qWait(400);
        // Opened from the list as the user opens it; its listing is the transit documents'.
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            InWindow(*edit, script);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    });
    EXPECT_EQ(tree, (QStringList{QStringLiteral("Список владельцев ценных бумаг"),
                                 QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ООО Ромашка")}));
    EXPECT_EQ(saved, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << saved.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(editorStayedOpen) << editorTexts.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Owners(doc), QStringLiteral("SH-L ООО Ромашка"));
}

} // namespace
