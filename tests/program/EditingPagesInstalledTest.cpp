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
                                         std::pair{"653_1", "TfrmOrder653View1"},
                                         std::pair{"530_2", "TOrder530View2Frame"},
                                         std::pair{"93_1", "TfrmOrder93View1"},
                                         std::pair{"93_2", "TfrmOrder93View2"},
                                         std::pair{"93_3", "TfrmOrder93View3"},
                                         std::pair{"94_1", "TfrmOrder94View1"}}) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

} // namespace
