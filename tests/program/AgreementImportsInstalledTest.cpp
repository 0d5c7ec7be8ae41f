// Agreements become orders through the program as InstallProgram() installs
// it: the main window's import from another trading system's database, and
// the document manager's order for an accepted agreement.
#include "ProgramWalkSupport.h"

#include "coreui/DialogRunner.h"
#include "import/dialogs/ImportRTSForm.h"

#include "TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Turns agreements into orders along two paths and checks the stored rows. The first path fills a
// second database, points the import dialog at it through a connection file and confirms the
// dialog from code. The second inserts an accepted agreement directly and calls the document
// manager inside a walk, where the program is installed.
class AgreementImportsInstalled : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* type : {"16/2", "16/3"})
            Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                "select max(order_desc_id) + 1, '%1', 'Y' from order_descriptors "
                                "where not exists (select 1 from order_descriptors where order_type_id = '%1' "
                                "and isactive = 'Y')")
                     .arg(QLatin1String(type)));
    }
};

TEST_F(AgreementImportsInstalled, TheMainWindowImportsTheOtherSystemsAgreementsOfTheDay)
{
    // Plays the other trading system: a separate database on the same server, holding only the
    // tables created below.
    TestDatabase rts(server());
    QSqlQuery q(rts.connection());
    // The agreement is dated with current_date because the import takes the agreements of the day.
    // Its number W-1 is what the order is recognised by at the end.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "create table bank (code varchar(12), cor_acc varchar(20));"
        "create table agr (agrnum varchar(30), sparnm_c varchar(7), bparnm_c varchar(7), baccnb varchar(20), "
        "saccnb varchar(20), dealpr numeric(18, 2), paycur varchar(3), srgagr varchar(40), brgagr varchar(40), "
        "issuec varchar(12), unitsn numeric(18, 2), srgacc varchar(40), brgacc varchar(40), settyp integer, "
        "regist_n varchar(10), paydat_d date, deldat_d date, status bigint, agrtime date, bbankn_c varchar(12), "
        "sbankn_c varchar(12));"
        "insert into agr values ('W-1', 'RS', 'RB', '1', '2', 100, 'RUB', '', '', 'RI', 5, 'A/ S', 'B/ T', 2, "
        "'КВБ', current_date, current_date, 132120707, current_date, null, null)")))
        << q.lastError().text().toStdString();
    // The connection file carries the host, port, database name and user of the second database,
    // so the import reaches it as it would a real one.
    const QString udl = Write(QStringLiteral("rts.udl"),
                              QStringLiteral("[oledb]\r\nProvider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;"
                                             "User ID=%4\r\n")
                                  .arg(server().host)
                                  .arg(server().port)
                                  .arg(rts.name(), server().user)
                                  .toUtf8());
    QString caption;
    bool accepted = false;
    // The runner answers dialogs in place of a user. Anything but the import form is rejected, so
    // an unexpected dialog cannot hold up the test.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto* form = dynamic_cast<TImportRTSF*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        caption = form->windowTitle();
        form->edPath->setText(udl);
        form->BitBtn1->click();
        // The form is shown without a modal loop of its own, so the result set by the click can be
        // read straight away.
        accepted = form->result() == QDialog::Accepted;
        return form->result();
    });

    Walk([&](TfrmMain& window) { Trigger(window, "acLoadFromRTS"); });

    EXPECT_EQ(caption, QStringLiteral("Импорт поручения из ЦЭД РТС"));
    EXPECT_TRUE(accepted) << MessageTexts().join(QLatin1Char('/')).toStdString();
    // The inner joins give a row only if the order, its descriptor and its document were all
    // stored. For agreement W-1 the deal number becomes RTSW-1, with order type 16/3 and status
    // EDIT.
    EXPECT_EQ(Column(QStringLiteral("select o.deal_num || ' ' || od.order_type_id || ' ' || d.doc_status from order170 o "
                                    "join orders r on r.doc_id = o.doc_id "
                                    "join order_descriptors od on od.order_desc_id = r.order_desc_id "
                                    "join documents d on d.doc_id = o.doc_id")),
              QStringLiteral("RTSW-1 16/3 EDIT"));
}

TEST_F(AgreementImportsInstalled, TheDocumentManagerMakesTheOrderOfAnAcceptedAgreement)
{
    // The returned key ties the rows below to this document and is later passed to the document
    // manager.
    const int agreement = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (current_date, 'TRANZIT', "
                                                "'AGR-5', 'AGREED', 'WORK', 'N', 'N') returning doc_id"))
                              .toInt();
    // Both rows go in with one statement, so the sell part can take the tranzit_doc_id just
    // generated for its parent.
    Exec(QStringLiteral("with v as (insert into tranzit_docs (doc_id, is_current, contragent_code, store_in_kvb, "
                        "encrypted, delivery_timed_out) values (%1, 'Y', 'CONTRA', 'N', 'N', 'N') "
                        "returning tranzit_doc_id) "
                        "insert into tranzit_doc_agr_sell (tranzit_doc_id, prop_curr, security_code, quantity, "
                        "deal_price, value_date) select tranzit_doc_id, 'R', 'RU0001', 7, 10, current_date from v")
             .arg(agreement));
    int order = 0;
    // Returns the id of the new order, which the link row must then name as its second document.
    Walk([&](TfrmMain&) { order = DocManager().CreateAgrOrder(agreement); });
    EXPECT_EQ(Column(QStringLiteral("select relation_type || ' ' || doc2_id from doc_doc where doc1_id = %1").arg(agreement)),
              QStringLiteral("AGR_ORD %1").arg(order));
    // Making the order also moves the agreement on from AGREED.
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(agreement)),
              QStringLiteral("TINPROGRESS"));
}

} // namespace
