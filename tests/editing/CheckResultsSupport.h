#pragma once

#include "editing/checks/SyntaxChecker.h"

#include <QStringList>
#include <QWidget>

// The first control at fault of a result, null when it has none.
inline QWidget* FirstControlOf(const TErrorInfo& info)
{
    const auto* withControls = dynamic_cast<const TDefaultErrorInfo*>(&info);
    return withControls && !withControls->ResponsibleControls().isEmpty()
               ? withControls->ResponsibleControls().first().data()
               : nullptr;
}

// The result at the index of the program's list.
inline const TErrorInfo& ReportedAt(int index)
{
    return OrderSyntaxChecker().ListError().GetItem(index);
}

// The texts of the program's list, each followed by its page index as " @<page>".
inline QStringList ReportedTexts()
{
    QStringList texts;
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        texts << QStringLiteral("%1 @%2").arg(info.Description).arg(info.PageIndex);
    return texts;
}

// The texts of the program's list as they stand.
inline QStringList ReportedDescriptions()
{
    QStringList texts;
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        texts << info.Description;
    return texts;
}
