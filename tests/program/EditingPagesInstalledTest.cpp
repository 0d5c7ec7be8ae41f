// The pages the editing subsystem provides are in the page registry once the
// program is installed.
#include "editing/window/OrderEditorFactory.h"
#include "program/InstallProgram.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

TEST(EditingPagesInstalled, TheFilePageIsRegisteredAtStart)
{
    InstallProgram();
    const TOrderViewClass* files = OrderEditorFactoryRegistry().FindEditor(QStringLiteral("files"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->ClassName, QStringLiteral("TFileFrame"));
}

TEST(EditingPagesInstalled, TheRegistrarInstructionPagesAreRegisteredAtStart)
{
    InstallProgram();
    for (const auto& [uid, className] : {std::pair{"pg_InstToDeliverRCI", "TfrmTrzt_PgInstToDeliverRCI"},
                                         std::pair{"trz_InfoClientsND", "TfrmTrztInfoClientsND"}}) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

TEST(EditingPagesInstalled, TheOrderPagesWithListsAreRegisteredAtStart)
{
    InstallProgram();
    for (const auto& [uid, className] : {std::pair{"26_1", "TOrder26View1Frame"},
                                         std::pair{"530_1", "TOrder530View1Frame"},
                                         std::pair{"530_2", "TOrder530View2Frame"}}) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

} // namespace
