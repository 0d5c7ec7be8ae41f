// Without the owner-list subsystem, an order that has no owner lists is
// erased or copied as asked; one that has them is refused naming what is missing.
#include "core/Exceptions.h"
#include "documents/ports/OwnerLists.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

namespace {

class OwnerListStandIn : public SharedDocumentsTest
{
};

TEST_F(OwnerListStandIn, AnOrderWithoutOwnerListsLosesAndMovesNothingOneWithThemIsRefused)
{
    const int plain = AddDocument(QStringLiteral("ORDER"));
    const int listed = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id) values (990001, %1)").arg(listed));
    const QString missing = QStringLiteral("Модель списков владельцев (TDBOrder62) не подключена к документам");

    OwnerLists().DeleteFullOrder(plain);
    OwnerLists().DeleteRegisterLists(plain);
    OwnerLists().MoveRegisterList(plain, listed, QString(), QString(), {});
    EXPECT_EQ(ErrorOf([&] { OwnerLists().DeleteFullOrder(listed); }), missing);
    EXPECT_EQ(ErrorOf([&] { OwnerLists().DeleteRegisterLists(listed); }), missing);
    EXPECT_EQ(ErrorOf([&] { OwnerLists().MoveRegisterList(listed, plain, QString(), QString(), {}); }), missing);
    // Copying shareholders always writes a register list into the target.
    EXPECT_EQ(ErrorOf([&] { OwnerLists().AddShareholdersFromOrder(plain, listed, {QStringLiteral("A")}); }), missing);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ol_register_list where doc_id = %1").arg(listed)).toInt(), 1);
}

} // namespace
