#include "DocumentsTestSupport.h"

#include "documents/transit/TranzitUtils.h"

using TranzitUtils = DocumentsTest;

TEST_F(TranzitUtils, TheCurrentVersionIsTheOneRowMarkedCurrent)
{
    const int single = AddDocument(QStringLiteral("TRANZIT"));
    const int none = AddDocument(QStringLiteral("TRANZIT"));
    const int twice = AddDocument(QStringLiteral("TRANZIT"));
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out) "
                        "values (%1, 'N', 'N', 'N', 'N'), (%2, 'N', 'N', 'N', 'N'), "
                        "(%3, 'Y', 'N', 'N', 'N'), (%3, 'Y', 'N', 'N', 'N')")
             .arg(single)
             .arg(none)
             .arg(twice));
    const int current = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                                   .arg(single))
                            .toInt();

    EXPECT_EQ(GetCurrentTranzitDocId(single), current);
    EXPECT_EQ(GetCurrentTranzitDocId(none), -1);
    EXPECT_EQ(GetCurrentTranzitDocId(twice), -1) << "two current versions name none";
    EXPECT_EQ(GetCurrentTranzitDocId(999999), -1);
}
