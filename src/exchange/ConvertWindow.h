#pragma once
// frm_Convert: collects the 2006 declarations from the 2006 reporting tool's database file into the 2006 tables
// of a database of this program.
#include <QDialog>

#include <functional>
#include <memory>

namespace kv {

namespace Ui {
class ConvertWindow;
}

class Legacy2006Source;

class ConvertWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ConvertWindow(QWidget *parent = nullptr);
    ~ConvertWindow() override;

    // The source the collection reads; by default the Access file named in Text1 (tests put fixtures here).
    using SourceFactory = std::function<std::unique_ptr<Legacy2006Source>(const QString &path, QString *error)>;
    void setSourceFactory(SourceFactory factory) { m_sourceFactory = std::move(factory); }

    // The earlier tool's cr.mdb and this installation's da.db, from the folders the two programs registered.
    static QString defaultSourcePath();
    static QString defaultTargetPath();

private:
    void browse(bool source);
    void collect();
    void setBusy(bool busy);

    std::unique_ptr<Ui::ConvertWindow> m_ui;
    SourceFactory m_sourceFactory;
};

} // namespace kv
