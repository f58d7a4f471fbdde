/*
 * Creates one application object on the first call and loads its preferences; later calls reuse
 * it.
 */
#include "fuzzsupport.h"

#include "app/todoapp.h"

#include <QString>

void EnsureFuzzApp() {
    static CToDoApp* app = [] {
        auto* a = new CToDoApp(QStringLiteral("/nonexistent/kalvory-fuzz/kalvory3.ini"));
        a->Preferences().Load(a->Settings());
        return a;
    }();
    (void)app;
}
