/*
 * Checks the functions that link documents and keep information about them by calling them on new
 * documents and reading doc_doc and docs_info back with plain SQL. A link is one row made of two
 * documents and a relation, and it is read from the first document to the second. Information rows
 * pile up under a type, and a flag marks the latest row of that type. The order of the calls
 * matters throughout, since a later call changes the flags of earlier rows or has to find them
 * there.
 */
#include "documents/links/DocLinks.h"

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DocLinks : public SharedDocumentsTest
{
protected:
    // Gives the document's rows in the order they were added. concat_ws leaves out NULL values, so
    // coalesce turns a NULL text into the word NULL; an empty text stays visible as two bars side
    // by side.
    QString Infos(int docId) const
    {
        return Column(QStringLiteral("select concat_ws('|', info_type, coalesce(info_text, 'NULL'), last_info, "
                                     "to_char(info_date, 'YYYY-MM-DD HH24:MI')) from docs_info where doc_id = %1 "
                                     "order by doc_info_id")
                          .arg(docId));
    }
};

TEST_F(DocLinks, ALinkAddedTwiceIsOneRow)
{
    const int agreement = AddDocument(QStringLiteral("TRANZIT"));
    const int order = AddDocument(QStringLiteral("ORDER"));
    EXPECT_FALSE(DocLinkExists(agreement, order, drtAgreementOrder));
    AddDocLink(agreement, order, drtAgreementOrder);
    // Repeating the same pair and relation changes nothing, while the next line uses the same pair
    // with another relation and does get a row of its own.
    AddDocLink(agreement, order, drtAgreementOrder);
    AddDocLink(agreement, order, drtDocReport);
    EXPECT_TRUE(DocLinkExists(agreement, order, drtAgreementOrder));
    EXPECT_FALSE(DocLinkExists(order, agreement, drtAgreementOrder)) << "links have a direction";
    EXPECT_EQ(Column(QStringLiteral("select relation_type from doc_doc where doc1_id = %1 order by 1").arg(agreement)),
              QStringLiteral("AGR_ORD,DOC_REP"));
}

TEST_F(DocLinks, TheLinkedDocumentIsTheGreatestOrMinusOne)
{
    const int deal = AddDocument(QStringLiteral("CRDDEAL"));
    const int first = AddDocument(QStringLiteral("ORDER"));
    const int second = AddDocument(QStringLiteral("ORDER"));
    const int basketOrder = AddDocument(QStringLiteral("ORDER"));
    EXPECT_EQ(GetLinkedDoc(deal, drtCreditDealDocument), -1);
    // The greater id is linked first, so a lookup that returned the link added last would give the
    // wrong document.
    AddDocLink(deal, second, drtCreditDealDocument);
    AddDocLink(deal, first, drtCreditDealDocument);
    AddDocLink(deal, basketOrder, drtBasketOrder);
    EXPECT_EQ(GetLinkedDoc(deal, drtCreditDealDocument), second);
    // Relations are kept apart: basketOrder has the greatest id of all, yet it is not the answer
    // for the other relation.
    EXPECT_EQ(GetLinkedDoc(deal, drtBasketOrder), basketOrder);
    // Asked from the far end of the link there is no result, since only links going out from the
    // document count.
    EXPECT_EQ(GetLinkedDoc(second, drtCreditDealDocument), -1);
}

TEST_F(DocLinks, EveryRelationHasItsStoredCode)
{
    const TDocRelationType relations[] = {drtAgreementOrder, drtCreditDealDocument, drtBasketOrder,
                                          drtAcceptTranzit,  drtRepozitAnketaDoc,   drtOrderTranzit,
                                          drtOrderCurrency,  drtDocReport,          drtRepozitPrinted};
    QStringList codes;
    for (TDocRelationType r : relations)
        codes << DocRelationTypeToCode(r);
    EXPECT_EQ(codes.join(QLatin1Char(',')),
              QStringLiteral("AGR_ORD,CRDL_DOC,BSKT_ORD,ACPT_TRZ,RPZA_DOC,ORD_TRZT,ORD_CURR,DOC_REP,RPZA_PRN"));
    // The "in" list counts a repeated code once, so the count equals the size of the list only if
    // the nine codes are all different and all present in the table.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from dd_rel_types where relation_type in ('%1')")
                         .arg(codes.join(QStringLiteral("','"))))
                  .toInt(),
              codes.size())
        << "every code is a relation the database knows";
}

TEST_F(DocLinks, OnlyTheLatestInformationOfATypeIsFlagged)
{
    const int id = AddDocument(QStringLiteral("ORDER"), QStringLiteral("ACCEPT"));
    const QDateTime day(QDate(2024, 4, 2), QTime(11, 5));
    AddDocsInfo(id, QStringLiteral("Принято"), QStringLiteral("COE"), day);
    // The line break becomes two spaces, one for each of its characters, and the apostrophe is
    // stored unchanged. Adding this row takes the flag from the first COE row.
    AddDocsInfo(id, QStringLiteral("Исполнено, it's\r\ndone"), QStringLiteral("COE"), day.addDays(1));
    // A null string is stored as an empty text and not as NULL. The flag is kept for each type, so
    // this row and the second COE row both have it.
    AddDocsInfo(id, QString(), QStringLiteral("REP"), day);
    EXPECT_EQ(Infos(id), QStringLiteral("COE|Принято|N|2024-04-02 11:05,"
                                        "COE|Исполнено, it's  done|Y|2024-04-03 11:05,"
                                        "REP||Y|2024-04-02 11:05"));
}

TEST_F(DocLinks, TheDatabaseProceduresKeepTheirContract)
{
    const int id = AddDocument(QStringLiteral("ORDER"));
    // Calls with an id of zero or below are passed over without an error, so nothing may be stored
    // under such ids.
    AddDocsInfoProc(0, QStringLiteral("COE"), QStringLiteral("x"), 1);
    AddDocsInfoProc(-5, QStringLiteral("COE"), QStringLiteral("x"), 1);
    DeleteDocsInfoProc(0, QStringLiteral("COE"), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from docs_info where doc_id <= 0")).toInt(), 0);

    AddDocsInfoProc(id, QStringLiteral("COE"), QStringLiteral("O'Hara"), 1);
    AddDocsInfoProcDated(id, QStringLiteral("COE"), QStringLiteral("second"), 1,
                         QDateTime(QDate(2024, 1, 31), QTime(8, 0)));
    // The procedure stores an empty text as NULL, unlike AddDocsInfo above, which stores it as an
    // empty text.
    AddDocsInfoProc(id, QStringLiteral("CALC_ACC"), QString(), 1);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', info_type, coalesce(info_text, 'NULL'), last_info) "
                                    "from docs_info where doc_id = %1 order by doc_info_id")
                         .arg(id)),
              QStringLiteral("COE|O'Hara|N,COE|second|Y,CALC_ACC|NULL|Y"));
    EXPECT_EQ(Scalar(QStringLiteral("select to_char(info_date, 'YYYY-MM-DD HH24:MI') from docs_info "
                                    "where doc_id = %1 and info_text = 'second'")
                         .arg(id))
                  .toString(),
              QStringLiteral("2024-01-31 08:00"));

    // With a text given, only the rows with that very text go, and the other COE row stays.
    DeleteDocsInfoProc(id, QStringLiteral("COE"), QStringLiteral("O'Hara"));
    EXPECT_EQ(Column(QStringLiteral("select info_text from docs_info where doc_id = %1 and info_type = 'COE'").arg(id)),
              QStringLiteral("second"));
    DeleteDocsInfoProc(id, QStringLiteral("COE"), QString());
    EXPECT_EQ(Column(QStringLiteral("select info_type from docs_info where doc_id = %1").arg(id)),
              QStringLiteral("CALC_ACC"))
        << "an empty text is NULL: every row of the type goes";
}

} // namespace
