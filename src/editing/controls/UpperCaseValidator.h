#pragma once

#include <QValidator>

// Letters typed become capitals: codes are kept in capitals whatever the
// keyboard's state.
class TUpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
