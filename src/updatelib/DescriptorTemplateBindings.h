#pragma once

#include <QString>

// Binding order descriptors to their XML templates (rows of xml_templates): the
// template a document's XML is generated from (order_descriptors.
// xml_template_id) and, on newer databases, the one it is printed with
// (xml_print_template_id). A template is found either by its name and integer
// template version or by its name and the text of its format version
// (xml_version). Everything runs through the update context.

// Finds the template by name and template version, creating a row with only
// those two values when there is none, and binds every descriptor of the
// operation code to it, active or not.
void SetOrderTypeXmlTemplate(const QString& templateName, const QString& orderTypeId, int templateVersion);

// Finds or creates the template like SetOrderTypeXmlTemplate and binds the one
// descriptor to it.
void SetDescriptorXmlTemplate(const QString& templateName, int templateVersion, int orderDescId);

// Binds the one descriptor to the template with that name and template version
// (the lowest id when several match); without one, the descriptor keeps its
// binding rather than pointing at a template that does not exist.
void BindDescriptorXmlTemplateIfFound(const QString& templateName, int templateVersion, int orderDescId);

// The id of the template with that name and format version (the lowest id when
// several match); raises "В таблице xml_templates не найден элемент <name>
// версии <version>" when there is none.
int GetXmlTemplateId(const QString& templateName, const QString& xmlVersion);

// Binds the descriptor's generation template to the template GetXmlTemplateId
// finds; raises like it, leaving the descriptor unchanged.
void SetDescriptorXmlTemplateByXmlVersion(const QString& templateName, const QString& xmlVersion, int orderDescId);

// Binds the descriptor's print template (xml_print_template_id) to the template
// GetXmlTemplateId finds; raises like it, leaving the descriptor unchanged.
void SetDescriptorXmlPrintTemplate(const QString& templateName, const QString& xmlVersion, int orderDescId);
