// The process entry: hands the process to the platform's application loop
// with the program's application and delegate classes, between two launch
// trace points.
#include "RDAppDelegate.h"
#include "RDAppRegistration.h"
#include "RDApplication.h"

#include "OsApplicationMain.h"
#include "OsLog.h"

int main(int argc, char** argv)
{
    OsSignpost::tracePoint(725353692);
    RDAppRegisterWithPlatform();
    int result = OsApplicationMain(argc, argv, RDApplication::registeredClassName, RDAppDelegate::registeredClassName);
    OsSignpost::tracePoint(725353696);
    return result;
}
