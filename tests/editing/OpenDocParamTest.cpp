// The open document's parameters as item editors and frames read them.
#include "editing/ports/OpenDocParam.h"

#include "core/settings/ParamStores.h"
#include "editing/ports/OpenDocParams.h"

#include "EditOrderSupport.h"

#include <gtest/gtest.h>

namespace {

class OpenDocParamTest : public EditOrderTest
{
protected:
    void SetUp() override
    {
        EditOrderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // As the program installs it: the keeper of the edit window answers.
        m_previous = SetOpenDocParams(&EditOrderRulerInstance());
    }
    void TearDown() override
    {
        SetOpenDocParams(m_previous);
        EditOrderTest::TearDown();
    }

private:
    IOpenDocParams* m_previous = nullptr;
};

// With no window open, reads give a null store, an empty string or 0, so callers can read without
// checking first. A write has nowhere to go and must throw instead of losing the value silently.
TEST_F(OpenDocParamTest, ReadsAnswerEmptyAndAWriteFailsWhileNoDocumentIsOpen)
{
    TOpenDocParam& params = GetOpenDocParam();
    EXPECT_EQ(&params, &GetOpenDocParam()) << "one for the process";

    EXPECT_EQ(params.GetParamStore(), nullptr);
    EXPECT_EQ(params.GetPBNS(QStringLiteral("Version")), QString());
    EXPECT_EQ(params.GetPBNI(QStringLiteral("DocID")), 0);
    try {
        params.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("NEWM"));
        // Reached only if the write did not throw; it records the failure, since the catch block
        // with the message check would then be skipped.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден открытый документ"));
    }
}

TEST_F(OpenDocParamTest, TheOpenWindowsStoreIsReadAndWrittenUntilTheWindowGoes)
{
    const int doc = AddOrder();
    ASSERT_TRUE(EditOrderRulerInstance().CreateEditOrder(doc, false));
    TOpenDocParam& params = GetOpenDocParam();

    // The parameters hand out the window's own store, not a copy, so the address must match by
    // both routes.
    EXPECT_EQ(params.GetParamStore(), &EditOrderRulerInstance().EditOrder()->GetDocParamStore());
    EXPECT_EQ(params.GetParamStore(), GetOpenDocParamStore());
    EXPECT_EQ(params.GetPBNI(QStringLiteral("DocID")), doc);
    EXPECT_EQ(params.GetPBNS(QStringLiteral("OrderType")), QStringLiteral("ZT01"));
    // An unknown name reads as an empty string even while a document is open, so an empty answer
    // alone doesn't tell the two cases apart.
    EXPECT_EQ(params.GetPBNS(QStringLiteral("NoSuchParameter")), QString());
    params.SetPBNS(QStringLiteral("msgAction"), QStringLiteral("NEWM"));
    // Read back through the store itself to show that the write reached the window's store.
    EXPECT_EQ(GetOpenDocParamStore()->GetPBNS(QStringLiteral("msgAction")), QStringLiteral("NEWM"));

    EditOrderRulerInstance().FreeEditOrder();
    // The reference taken while the window was open is used again on purpose: it must look up the
    // open document on each call, and so answer null and empty now, not keep the freed store or
    // the written NEWM.
    EXPECT_EQ(params.GetParamStore(), nullptr);
    EXPECT_EQ(params.GetPBNS(QStringLiteral("msgAction")), QString());
}

} // namespace
