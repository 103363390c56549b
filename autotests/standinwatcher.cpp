// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A stand-in for the desktop's StatusNotifierWatcher and its host, on the session
// bus it is started on: it accepts the items that register, reads what they show,
// writes it to its standard output as "item:", "status:", "tooltip:", "overlay:" and "light:"
// lines, and with --render FILE also draws it as a tooltip picture. It is the
// desktop's notification server too, which writes "notification:" lines, each
// followed by a "sent:" line, and is clicked on through its Click method.
#include <QCommandLineParser>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>

namespace
{
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// One line of the stand-in's output, at once: the test reads it meanwhile.
void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // A pipe is block-buffered, so without the flush the reading test would wait for lines already
    // printed.
    std::fflush(stdout);
}

// A text of several lines on one output line.
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

// The largest of an icon's pixmaps, a(iiay) with ARGB32 in network byte order.
QImage readPixmaps(const QDBusArgument &argument)
{
    QImage best;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray data;
        argument.beginStructure();
        argument >> width >> height >> data;
        argument.endStructure();
        // The best width starts at 0, so the first usable pixmap is taken and a later one must be
        // wider, not just as wide. Each pixel needs four bytes: 22 by 22 takes 1936. The structure
        // is already closed here, so skipping an entry leaves the reading position at the next
        // one.
        if (width <= best.width() || width <= 0 || height <= 0 || data.size() < width * height * 4) {
            continue;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        const auto *pixels = reinterpret_cast<const quint32 *>(data.constData());
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // The bytes ff 31 36 3b become 0xff31363b, the form in which QImage keeps an
                // ARGB32 pixel as a number. A plain copy would swap the channels on a
                // little-endian machine.
                line[x] = qFromBigEndian(pixels[y * width + x]);
            }
        }
        best = image;
    }
    argument.endArray();
    return best;
}

struct ItemView
{
    QString status;
    QString title;
    QString subTitle;
    QImage icon;
    QImage overlay;
};

// Asks for all properties in one call instead of one call for each. It blocks for up to 5 seconds,
// and an error or an empty reply gives a view with empty texts and null images.
ItemView readItem(const QString &service, const QString &path)
{
    ItemView view;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << itemInterface;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return view;
    }
    QVariantMap properties;
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    view.status = properties.value(QStringLiteral("Status")).toString();
    if (properties.contains(QStringLiteral("IconPixmap"))) {
        view.icon = readPixmaps(properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    }
    if (properties.contains(QStringLiteral("OverlayIconPixmap"))) {
        view.overlay = readPixmaps(properties.value(QStringLiteral("OverlayIconPixmap")).value<QDBusArgument>());
    }
    if (properties.contains(QStringLiteral("ToolTip"))) {
        // (sa(iiay)ss): icon name, icon pixmaps, title, subtitle.
        const QDBusArgument toolTip = properties.value(QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName;
        toolTip.beginStructure();
        toolTip >> iconName;
        // The result is not used, but reading is sequential: the pixmaps must be passed over to
        // reach the title.
        readPixmaps(toolTip);
        toolTip >> view.title >> view.subTitle;
        toolTip.endStructure();
    }
    return view;
}

QString colourName(const QImage &image)
{
    if (image.isNull()) {
        return QStringLiteral("none");
    }
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

// The colour of the light drawn into the icon's lower right corner: the most common
// opaque colour there, which the light's mark and the logo beside it do not outweigh.
QString lightName(const QImage &icon)
{
    if (icon.isNull()) {
        return QStringLiteral("none");
    }
    // For an icon 64 pixels wide and high the side is 40, so columns and rows 24 to 63 are
    // counted.
    const int side = qRound(icon.width() * 5 / 8.0);
    QHash<QRgb, int> counts;
    for (int y = icon.height() - side; y < icon.height(); ++y) {
        for (int x = icon.width() - side; x < icon.width(); ++x) {
            const QColor colour = icon.pixelColor(x, y);
            if (colour.alpha() == 255) {
                ++counts[colour.rgb()];
            }
        }
    }
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    // No opaque pixel in the corner gives the same answer as no icon.
    return most == 0 ? QStringLiteral("none") : QColor(common).name();
}

void render(const ItemView &view, const QString &file)
{
    const QStringList lines = view.subTitle.split(QLatin1Char('\n'));
    QFont titleFont;
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    QFont textFont;
    textFont.setPixelSize(14);
    const QString statusLine = QStringLiteral("Status: %1 (read over D-Bus by the stand-in watcher)").arg(view.status);
    int textWidth = QFontMetrics(titleFont).horizontalAdvance(view.title);
    for (const QString &line : lines + QStringList{statusLine}) {
        textWidth = qMax(textWidth, QFontMetrics(textFont).horizontalAdvance(line));
    }
    // The text starts at 92: a margin of 12, the icon's 64 and a gap of 16. The last 16 are the
    // right margin.
    const int width = 92 + textWidth + 16;
    // The two extra rows are for the title and the status line. Three lines give 150, with the
    // status line's baseline at 58 + 3 * 22 + 6 = 130.
    const int height = 40 + 22 * (lines.size() + 2);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x31, 0x36, 0x3b));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect iconRect(12, 12, 64, 64);
    if (!view.icon.isNull()) {
        painter.drawImage(iconRect, view.icon);
    }
    if (!view.overlay.isNull()) {
        // right() is 75, the last column inside the icon, so the overlay covers columns and rows
        // 47 to 76 in the lower right corner.
        painter.drawImage(QRect(iconRect.right() - 28, iconRect.bottom() - 28, 30, 30), view.overlay);
    }
    painter.setPen(QColor(0xfc, 0xfc, 0xfc));
    painter.setFont(titleFont);
    painter.drawText(QPoint(92, 32), view.title);
    painter.setFont(textFont);
    int y = 58;
    for (const QString &line : lines) {
        painter.drawText(QPoint(92, y), line);
        y += 22;
    }
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    painter.drawText(QPoint(92, y + 6), statusLine);
    painter.end();
    image.save(file);
}
}

// Qt exports the slots, properties and signals under their C++ names, so renaming one changes the
// D-Bus interface that items call. Items register, and each of their change signals leads to a new
// read of the latest one.
class StandInWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QString renderFile;

    QStringList registeredItems() const
    {
        return items;
    }
    bool hostRegistered() const
    {
        // There is no separate host to wait for, so items are told at once that one is present.
        return true;
    }
    int protocolVersion() const
    {
        return 0;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message)
    {
        // Either a bus name (the item at /StatusNotifierItem) or a path on the caller.
        const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
        // A call from :1.7 with /Item gives service :1.7 and path /Item. The message parameter is
        // filled in by Qt and is not part of the D-Bus signature; it is what tells the caller's
        // name.
        const QString service = isPath ? message.service() : serviceOrPath;
        const QString path = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
        items.append(service + path);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Every one of these signals leads to the same full read. The connections of an earlier
        // item stay when another registers, but its signals then cause a read of the newer item,
        // as itemChanged() knows only the last service and path.
        for (const char *signal : {"NewStatus", "NewToolTip", "NewIcon", "NewOverlayIcon", "NewAttentionIcon", "NewTitle"}) {
            bus.connect(service, path, itemInterface, QLatin1String(signal), this, SLOT(itemChanged()));
        }
        itemService = service;
        itemPath = path;
        print(QStringLiteral("item: ") + service + path);
        Q_EMIT StatusNotifierItemRegistered(service + path);
        // The first read needs no signal. It has to come after the two members are set, and the
        // reply to the registration goes out when it is done.
        itemChanged();
    }

    void RegisterStatusNotifierHost(const QString &)
    {
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private Q_SLOTS:
    void itemChanged()
    {
        // Prints its four lines in a fixed order on each signal, changed or not, and overwrites
        // the picture, so the file shows the last state read.
        const ItemView view = readItem(itemService, itemPath);
        print(QStringLiteral("status: ") + view.status);
        print(QStringLiteral("tooltip: ") + view.title + QStringLiteral(" | ") + oneLine(view.subTitle));
        print(QStringLiteral("overlay: ") + colourName(view.overlay));
        print(QStringLiteral("light: ") + lightName(view.icon));
        if (!renderFile.isEmpty()) {
            render(view, renderFile);
        }
    }

private:
    QStringList items;
    QString itemService;
    QString itemPath;
};

// Only what KNotification asks of the server, and nothing ever closed.
class StandInNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        return {QStringLiteral("body"), QStringLiteral("actions")};
    }

    // Qt sends the return value first and then the reference parameters, so the caller gets four
    // strings: name, vendor, version and protocol version.
    QString GetServerInformation(QString &vendor, QString &version, QString &protocolVersion)
    {
        vendor = QStringLiteral("Telvane tests");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("standinwatcher");
    }

    uint Notify(
        const QString &, uint, const QString &, const QString &summary, const QString &body, const QStringList &actions, const QVariantMap &, int timeout)
    {
        print(QStringLiteral("notification: ") + summary + QStringLiteral(" | ") + oneLine(body));
        // Keys and labels alternate; the labels are the program's to choose.
        QStringList keys;
        // The list default, Open, 1, Stop gives the keys default and 1.
        for (qsizetype i = 0; i < actions.size(); i += 2) {
            keys.append(actions.at(i));
        }
        // Counted up before use, so the first id is 1: the notification protocol does not allow 0.
        // The id of a notification to be replaced is ignored, so each call gets a new one.
        ++lastId;
        // The keys go in last, so a percent sign followed by a digit inside one is not taken for a
        // placeholder.
        print(QStringLiteral("sent: id %1, timeout %2, actions %3").arg(lastId).arg(timeout).arg(keys.join(QLatin1Char(','))));
        return lastId;
    }

    // Not the desktop's: the tests click on a popup with it.
    void Click(uint id, const QString &actionKey)
    {
        Q_EMIT ActionInvoked(id, actionKey);
    }

    void CloseNotification(uint)
    {
    }

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    uint lastId = 0;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption renderOption(QStringLiteral("render"), QStringLiteral("Draw what the item shows into this PNG."), QStringLiteral("file"));
    parser.addOption(renderOption);
    parser.process(app);

    StandInWatcher watcher;
    watcher.renderFile = parser.value(renderOption);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name. Clients watch for the name, and one that called
    // right after it appeared would otherwise find no object. Registering fails when another
    // program owns the name already, as a running desktop's may.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"),
                            &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fputs("standinwatcher: cannot register on the session bus\n", stderr);
        return 1;
    }
    StandInNotifications notifications;
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &notifications, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fputs("standinwatcher: cannot register the notification server\n", stderr);
        return 1;
    }
    // Printed once both names are owned, so the test can wait for this line before it starts the
    // program that needs them.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

#include "standinwatcher.moc"
