/*
 * Forwards a question to the installed dialog through an atomic pointer, and throws when none is
 * installed.
 */
#include "documents/ports/ChooseOneOf.h"

#include "core/Exceptions.h"

#include <atomic>

namespace {

std::atomic<IChooseOneOf*> g_installed{nullptr};

} // namespace

int ChooseOneOf(const QStringList& Variants, const QString& Caption, const QString& Prompt, int ItemIndex,
                const QStringList& Hints, TComboStyle ComboStyle, bool SkipIfSingle, bool AsListBox)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // it in between.
    IChooseOneOf* dialog = g_installed.load();
    if (dialog == nullptr)
        throw Exception(QStringLiteral("Диалог выбора варианта (ChooseOneOf) не подключен к программе"));
    return dialog->ChooseOneOf(Variants, Caption, Prompt, ItemIndex, Hints, ComboStyle, SkipIfSingle, AsListBox);
}

IChooseOneOf* SetChooseOneOf(IChooseOneOf* dialog) { return g_installed.exchange(dialog); }
