/*
 * Modbus master editor: the generic table editor, whose showing also takes the two data-area sizes
 * from the limits it resolved.
 */
#include "tables/ui/USetAccess.h"

#include "tables/SetAccess.h"

TFSetAccess::TFSetAccess(AppContext &context, QWidget *parent)
    : TFTableEditor(SetAccess::description(), context, parent), readModel(model(0)), writeModel(model(1))
{
}

void TFSetAccess::FormShow()
{
    TFTableEditor::FormShow();
    NByte_IN = limits().value(SetAccess::NByteIn);
    NByte_OUT = limits().value(SetAccess::NByteOut);
}
