#include "library.h"

#include "vargo/lookup/C_PesquisaGlobal.h"
#include "vargo/lookup/C_PesquisaGlobal2.h"
#include "vargo/lookup/C_PesquisaGlobal5.h"
#include "vargo/lookup/C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "vargo/erro/U_Erro.h"
#include "vargo/app/application.h"
#include "vargo/format/formatsettings.h"
#include "vargo/forms/U_Preview.h"
#include "vargo/host/exports.h"
#include "vargo/ui/exception_hook.h"
#include "vargo/wscontracts/wscontracts.h"

#include <QPointer>
#include <cstring>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

using vargo::lookup::F_PesquisaGlobal;
using vargo::lookup::F_PesquisaGlobal2;
using vargo::lookup::F_PesquisaGlobal5;
using vargo::lookup::F_PesquisaGlobal5Report;
using vargo::lookup::TF_PesquisaGlobal;
using vargo::lookup::TF_PesquisaGlobal2;
using vargo::lookup::TF_PesquisaGlobal5;
using vargo::lookup::TF_PesquisaGlobal5Report;

using vargo::erro::F_Erro;
using vargo::erro::TF_Erro;

namespace {

// The library's own application object, created only when the host has
// none; argv must outlive it.
int g_argc = 1;
char g_arg0[] = "vargo";
char* g_argv[] = {g_arg0, nullptr};
vargo::app::Application* g_ownApplication = nullptr;

// Everything at namespace scope here is constant-initialized: the load
// constructor below may run before other files' static objects are built.
const char* g_startupError = nullptr;

std::vector<QPointer<QWidget>>& libraryWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void ensureApplication()
{
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication*>(existing))
            throw std::runtime_error("The host's application object cannot show windows (it is not a QApplication)");
        return;
    }
    // Without a display the windows still exist (created, never shown), so a
    // headless host can use every export that does not need the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_ownApplication = new vargo::app::Application(g_argc, g_argv);
}

template <typename T> void release(T*& reference)
{
    // The reference is cleared before the object goes, so nothing reached
    // through it during destruction sees a half-freed object.
    T* object = reference;
    reference = nullptr;
    delete object;
}

void releaseGlobals()
{
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
}

__attribute__((constructor)) void libraryLoad()
{
    try {
        // The service contracts fill the SOAP registries first; they touch
        // neither the database nor any window.
        vargo::wscontracts::RegisterWebServiceContracts();
        InicializaBiblioteca();
    } catch (const std::exception& e) {
        g_startupError = strdup(e.what());
    } catch (...) {
        g_startupError = "unknown error";
    }
}

__attribute__((destructor)) void libraryUnload()
{
    // Objects LibExit did not free go with the application object, as long
    // as there still is one to own them; at process exit there may not be.
    if (QCoreApplication::instance()) {
        for (auto& w : libraryWindows())
            delete w.data();
        libraryWindows().clear();
        releaseGlobals();
    }
    delete g_ownApplication;
    g_ownApplication = nullptr;
}

} // namespace

void VerificaInicializacao()
{
    if (g_startupError)
        throw std::runtime_error(std::string("The library failed to start: ") + g_startupError);
}

void InicializaBiblioteca()
{
    ensureApplication();
    // Qt's widgets need no deferred unit start-up; the order below is the
    // order of release as well.
    F_PesquisaGlobal = new TF_PesquisaGlobal();
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
    F_Erro = new TF_Erro();
    DataModule_Library = new TDataModule_Library();
    // Report windows preview through TF_Preview.
    vargo::forms::registerPreviewWindow();
    // The library's own settings; the host's are not touched.
    vargo::libraryFormatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void RegistraJanelaBiblioteca(QWidget* window)
{
    auto& list = libraryWindows();
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }), list.end());
    list.emplace_back(window);
}

extern "C" void LibExit(void)
{
    // A non-modal window still open would outlive the error window its
    // handlers report to: close those windows and clear the hook first.
    for (auto& w : libraryWindows())
        delete w.data();
    libraryWindows().clear();
    vargo::ui::setApplicationExceptionHandler({});
    releaseGlobals();
}

extern "C" void DBSync(void*, void* dbHandle, void*)
{
    VerificaInicializacao();
    if (!DataModule_Library)
        throw std::runtime_error("The library has been released (LibExit)");
    // Our window handles exist as soon as the application object does.
    vargo::ui::setApplicationExceptionHandler([](QObject* sender, std::exception_ptr error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
    });
    auto* handle = static_cast<vargo::db::Connection*>(dbHandle);
    if (handle && !vargo::db::Connection::isLive(handle))
        throw vargo::db::DatabaseError(QStringLiteral("Invalid database handle"));
    DataModule_Library->AdoptHostSession(handle);
}
