// The check results of a received registrar document reach the error XML of
// its print form through the program as InstallProgram() installs it.
#include "ProgramWalkSupport.h"

#include "documents/ports/RegistrarDocErrors.h"
#include "xml/XMLDocHelper.h"

namespace {

// Seeds one current transit document with a stored check row and then, inside a walk of the
// running program, has the registrar error writer add to an empty error XML. The row from the
// database and a text passed in by the caller must both come out as description elements, told
// apart by their type attribute.
class RegistrarDocErrorsInstalled : public ProgramWalk
{
};

TEST_F(RegistrarDocErrorsInstalled, StoredResultsAndTheRecipientsErrorAreWrittenIntoTheErrorXml)
{
    const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                            "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                            "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                          .toInt();
    const int tranzitDocId = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, "
                                                   "encrypted, delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') "
                                                   "returning tranzit_doc_id")
                                        .arg(docId))
                                 .toInt();
    // This row is the stored half of the result. Its WRN severity is what has to turn into
    // type="warning" in the XML, with the description text carried over unchanged.
    Exec(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, description) "
                        "values (%1, 'RCP', 'WRN', 'Не заполнены поля')")
             .arg(tranzitDocId));
    Walk([&](TfrmMain&) {
        TXMLDocHelper xml;
        xml.LoadFromString(QStringLiteral("<error/>"));
        // The expected 2 counts the entries written: one for the stored checking row and one for
        // the recipient's text given as the second argument, which is not in the table.
        EXPECT_EQ(RegistrarDocErrors().WriteTo(tranzitDocId, QStringLiteral("Нет подписи"), xml, xml.Root()), 2);
        EXPECT_TRUE(xml.AsString().contains(QStringLiteral("<description type=\"warning\">Не заполнены поля</description>")))
            << xml.AsString().toStdString();
        EXPECT_TRUE(xml.AsString().contains(QStringLiteral("<description type=\"error\">Нет подписи</description>")));
    });
}

} // namespace
