/*
 * Turns an escaped exception into at most one application error box, adding a full stop where the
 * text's last character calls for one.
 */
#include "ErrorReporting.h"

#include "Errors.h"
#include "Services.h"

QString withFullStop(const QString& message)
{
    // 'Saved' becomes 'Saved.'; 'Done!' stays as it is, since '!' sorts before '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void reportError(std::exception_ptr error, MessageBoxes& boxes, QWidget* parent)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
    } catch (const CalvexError& e) {
        boxes.applicationError(parent, withFullStop(e.message()));
    } catch (const std::exception& e) {
        boxes.applicationError(parent, withFullStop(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        boxes.applicationError(parent, withFullStop(QStringLiteral("Unknown error")));
    }
}
