#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

// Element paths and names as the whole system writes them, and element texts.
//
// A path is element names separated by "\", "/" or "."; runs of separators
// count as one and separators at either end are ignored. A name without a
// prefix answers for an element of that local name that is written without a
// prefix (in no namespace, or in the default namespace in force there) or that
// is in the default namespace of the document element, so that ISO 20022 and
// FpML documents are searched by the names their specifications write. A name
// with a prefix answers for the element written with that prefix.

// The words of a path.
QStringList PathWords(const QString& path);
// The node's name as written: "prefix:local" or "local"; empty for nullptr.
QString NodeName(const xmlNode* node);
// The default namespace declared on the document element, empty when none.
QByteArray DocumentDefaultNamespace(const xmlDoc* doc);

// One path word, ready to be matched against many elements.
class TNameTest
{
public:
    TNameTest(const QString& word, const xmlDoc* doc, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
    // True for an element node that answers to the word.
    bool Matches(const xmlNode* node) const;

private:
    QByteArray m_prefix;
    QByteArray m_local;
    QString m_localText; // for comparisons without regard to case
    QByteArray m_defaultNamespace;
    Qt::CaseSensitivity m_sensitivity;
};

// The text of a node: the texts of it and its descendants joined; empty for nullptr.
QString NodeText(const xmlNode* node);
// Replaces every child of the element by one text node with the text (none for
// an empty text); the text is taken as it is (no entity references in it).
void SetNodeText(xmlNode* node, const QString& text);
// The first child that is an element, and the next sibling that is one; nullptr when none.
xmlNode* FirstChildElement(const xmlNode* node);
xmlNode* NextElement(const xmlNode* node);
