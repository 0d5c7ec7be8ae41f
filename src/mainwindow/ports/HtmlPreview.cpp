#include "mainwindow/ports/HtmlPreview.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingHtmlPreview final : public IHtmlPreview
{
public:
    void ShowHTMLFilePreview(const QString&) override
    {
        throw Exception(QStringLiteral("Предварительный просмотр HTML (подсистема XML-документов) не подключен к программе"));
    }
    void ShowXMLPreview(const QString&, const QString&, const QString&) override
    {
        // Reuses the throw above; the empty name is never read, because that method throws before
        // using its argument.
        ShowHTMLFilePreview(QString());
    }
};

MissingHtmlPreview gMissing_HtmlPreview;
TPortSlot<IHtmlPreview> gSlot_HtmlPreview(gMissing_HtmlPreview);

} // namespace

IHtmlPreview& HtmlPreview()
{
    return gSlot_HtmlPreview.Get();
}

IHtmlPreview* SetHtmlPreview(IHtmlPreview* preview)
{
    return gSlot_HtmlPreview.Set(preview);
}
