#pragma once

#include "editing/frames/O93ChangeParams.h"

#include <QHash>
#include <QString>

// The parameter lines of order 93 as its pages show them: a date
// parameter's value as dd.mm.yyyy, and from the second format on the
// description of a coded value ("Отображаемое значение параметра", looked
// up by the line's code and value among the parameter's values).
class TOrder93ParamsFrame : public Tfrmo93_changeParams
{
    Q_OBJECT

public:
    explicit TOrder93ParamsFrame(QWidget* parent = nullptr);
    ~TOrder93ParamsFrame() override;

    // Whether the lines select the description of their values; set before
    // the list is opened.
    bool WithUseValue() const { return FWithUseValue; }
    void SetWithUseValue(bool on) { FWithUseValue = on; }

    // The description of the parameter's value; empty when it has none.
    QString UseValue(const QString& code, const QString& value) const;

protected:
    QStringList ExtraColumns() const override;
    void SetUpFields() override;

private:
    bool FWithUseValue = false;
    // user_value by field_code and im_value, read at each opening.
    QHash<QString, QString> FUseValues;
};
