/*
 * Exercises what the document manager does with an order whose format is no longer active: it
 * warns, may ask to convert, and on Yes moves the order to the active descriptor and adapts its
 * order35 data. The tests insert orders through AddOrder35, arrange the isactive flags, give the
 * answer to the coming question through messages.Answer, and then compare the result, the message
 * texts and the rows. UpdateOrderTemplate is called directly, and the same check is reached
 * through DoneChecking and DoneEdit.
 */
#include "documents/manager/DocManager.h"

#include "documents/ports/DocExporters.h"
#include "documents/rights/PermissionKeys.h"

#include "DocManagerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The trailing space belongs to the compared text, because the question is appended straight after
// it.
const QString kOutdated = QStringLiteral("Внимание! Формат документа устарел. ");

// Orders of type 35 in formats the chain made inactive (77, 114, 422, 424,
// 116 ...), with their order35 body.
class OrderFormatCheck : public DocManagerTest
{
protected:
    int AddOrder35(const QString& status, int orderDescId, const QString& addInfo = QString())
    {
        const int docId = AddOrder(status, orderDescId);
        // A null addInfo becomes SQL null, while an empty but non-null string would be stored as
        // ''.
        Exec(QStringLiteral("insert into order35 (doc_id, add_info) values (%1, %2)")
                 .arg(docId)
                 .arg(addInfo.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + addInfo + QLatin1Char('\'')));
        return docId;
    }

    // Makes the descriptor the only active one of its order type.
    void MakeOnlyActive(int orderDescId)
    {
        // Other order types keep their flags. After the case for 115, which is of type 35/1, type
        // 35 still has 114 active from the case before.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' end "
                            "where order_type_id = (select order_type_id from order_descriptors where order_desc_id = %1)")
                 .arg(orderDescId));
    }

    int Descriptor(int docId)
    {
        return Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
    }
};

TEST_F(OrderFormatCheck, AnOutdatedDocumentThatIsNotBeingEditedCannotGoOn)
{
    // With the right granted, the refusal below cannot be put down to a missing permission.
    Grant({PermissionKey::DoneChecking});
    const int docId = AddOrder35(QStringLiteral("CHECK"), 77);
    EXPECT_FALSE(manager.DoneChecking(docId));
    EXPECT_EQ(manager.LastError(), QStringLiteral("Операция неприменима"));
    // One message of kind Info and no question: in status CHECK a conversion is not offered, so no
    // answer is prepared.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Info);
    EXPECT_EQ(messages.Messages()[0].text, kOutdated);
    EXPECT_EQ(Status(docId), QStringLiteral("CHECK"));
    EXPECT_EQ(Descriptor(docId), 77);
}

TEST_F(OrderFormatCheck, AnOrderTypeWithoutActiveFormatCannotBeConverted)
{
    // With no active descriptor left in the type there is nothing to convert to, so the warning
    // comes without the question even in status EDIT.
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '35'"));
    const int docId = AddOrder35(QStringLiteral("EDIT"), 77);
    EXPECT_FALSE(manager.UpdateOrderTemplate(docId, true));
    EXPECT_EQ(MessageTexts(), QStringList{kOutdated});
}

TEST_F(OrderFormatCheck, AnEditedDocumentIsConvertedAndCompletedWhenTheUserAgrees)
{
    // A descriptor of order type "35/1" beside the chain's only one, 115.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                        "values (990351, '35/1', 'order35', 'N')"));
    struct Case
    {
        const char* name;
        int oldDescriptor;
        int newDescriptor;
        QString addInfo;
        QString recivPayment;
        QString otherParameter;
    };
    // Free text moves into a parameter row for 422 and 424. Three blanks count as no text and give
    // no row, and the conversion to 150 gives no row even for "X".
    const Case cases[] = {
        {"to 114", 77, 114, QString(), "N", QString()},
        {"to 115", 990351, 115, QString(), "Y", QString()},
        {"to 116", 424, 116, QString(), "N", QString()},
        {"to 422 with free text", 77, 422, QStringLiteral("Доп. сведения"), "NULL", QStringLiteral("Доп. сведения")},
        {"to 422 with blank free text", 77, 422, QStringLiteral("   "), "NULL", QString()},
        {"to 424", 116, 424, QStringLiteral("X"), "NULL", QStringLiteral("X")},
        {"to the active 150", 77, 150, QStringLiteral("X"), "NULL", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOnlyActive(c.newDescriptor);
        const int docId = AddOrder35(QStringLiteral("EDIT"), c.oldDescriptor, c.addInfo);
        // Messages pile up over the loop, so the count before the call shows that this case added
        // exactly one.
        const std::size_t shown = messages.Messages().size();
        // The answer has to be in place before the call, since the question is asked inside it.
        messages.Answer(IDYES);
        EXPECT_TRUE(manager.UpdateOrderTemplate(docId, true));
        ASSERT_EQ(messages.Messages().size(), shown + 1);
        EXPECT_EQ(messages.Messages().back().text,
                  kOutdated + QStringLiteral("Для продолжения операции необходимо преобразовать документ. "
                                             "\rПреобразовать его к новому формату?"));
        EXPECT_EQ(Descriptor(docId), c.newDescriptor);
        EXPECT_EQ(Column(QStringLiteral("select reciv_payment from order35 where doc_id = %1").arg(docId)),
                  c.recivPayment);
        EXPECT_EQ(Column(QStringLiteral("select param_code || ' ' || param_value from order35_36_add_info "
                                        "where doc_id = %1")
                             .arg(docId)),
                  c.otherParameter.isEmpty() ? QString() : QStringLiteral("OTHR ") + c.otherParameter);
    }
    // Each parameter row took its own number from the counter.
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct add_info_id) from order35_36_add_info")).toInt(), 2);
}

TEST_F(OrderFormatCheck, DoneEditConvertsOnYesAndRefusesOnNo)
{
    Grant({PermissionKey::DoneEdit});
    const int declined = AddOrder35(QStringLiteral("EDIT"), 77);
    messages.Answer(IDNO);
    EXPECT_FALSE(manager.DoneEdit(declined));
    EXPECT_EQ(manager.LastError(), QStringLiteral("Операция неприменима"));
    EXPECT_EQ(Descriptor(declined), 77);
    EXPECT_EQ(Status(declined), QStringLiteral("EDIT"));

    const int agreed = AddOrder35(QStringLiteral("EDIT"), 77);
    messages.Answer(IDYES);
    EXPECT_TRUE(manager.DoneEdit(agreed));
    // No flags were changed here, so the target is the descriptor active in the test data, 150.
    EXPECT_EQ(Descriptor(agreed), 150);
    EXPECT_EQ(Status(agreed), QStringLiteral("CHECK"));
}

TEST_F(OrderFormatCheck, OtherKindsAndTheAutomaticExchangeAreLeftAlone)
{
    // Signing does not ask to continue: only whether to convert.
    const int outdated = AddOrder35(QStringLiteral("EDIT"), 77);
    // Passing false drops the sentence about continuing the operation from the question.
    EXPECT_FALSE(manager.UpdateOrderTemplate(outdated, false));
    EXPECT_EQ(MessageTexts(), QStringList{kOutdated + QStringLiteral("\rПреобразовать его к новому формату?")});

    EXPECT_TRUE(manager.UpdateOrderTemplate(AddDocument(QStringLiteral("REPORT")), true));
    EXPECT_TRUE(manager.UpdateOrderTemplate(AddOrder35(QStringLiteral("EDIT"), 150), true));

    SetAutoExportImportRunning(true);
    // Nothing is read, not even whether the document exists.
    EXPECT_TRUE(manager.UpdateOrderTemplate(999999, true));
    // The same document was refused above; while the exchange runs it passes unconverted.
    EXPECT_TRUE(manager.UpdateOrderTemplate(outdated, true));
    // The flag outlives the manager call, so it is reset before later tests run.
    SetAutoExportImportRunning(false);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

} // namespace
