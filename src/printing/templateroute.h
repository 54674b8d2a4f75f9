#pragma once
// Documents a site prints through a print template stored in the database.
// The engine that draws templates plugs in here; while none is installed every
// document keeps its built-in layout.
#include <QString>
#include <QVariantList>
#include <functional>

struct TemplatePrintRequest {
    QString masterSql;         // the document head; "?" placeholders take params
    QString detailSql;         // the document lines, numbered No0000
    QVariantList params;       // bound to both statements
    QVariantList detailParams; // when given, bound to the lines' statement instead
    QString mode;              // "0" preview, anything else print at once
    QString templateId;
};

using TemplateEngine = std::function<void(const TemplatePrintRequest &request)>;

void SetTemplateEngine(TemplateEngine engine);
bool HasTemplateEngine();
// Hands the document to the engine; false when there is none.
bool PrintThroughTemplate(const TemplatePrintRequest &request);

// The template id in a slot of CustomPrintFlags; "N" when the slot is missing or blank.
QString CustomPrintSlot(int slot);
