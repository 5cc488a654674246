// The registry of the station's lasting windows (login, rack, test panel, header). Each is
// created once, on first use, and lives until it is unloaded. Construction only builds the
// widgets; the window's Form_Load runs after it is registered, so a load that reaches for
// another window (or back for itself) finds it.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Windows;

// Base of every lasting window.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(AppState& app, Windows& windows, QWidget* parent = nullptr)
        : QWidget(parent), app_(app), windows_(windows) {}
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

protected:
    AppState& app_;
    Windows& windows_;
};

class Windows {
public:
    explicit Windows(AppState& app) : app_(app) {}
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    template <class T>
    T& get() {
        const std::type_index key(typeid(T));
        auto it = forms_.find(key);
        if (it != forms_.end()) return static_cast<T&>(*it->second);
        auto form = std::make_unique<T>(app_, *this);
        T& ref = *form;
        forms_.emplace(key, std::move(form));
        order_.push_back(key);
        if (onMade) onMade(ref);
        ref.Form_Load();
        return ref;
    }

    template <class T>
    bool isLoaded() const {
        return forms_.count(std::type_index(typeid(T))) != 0;
    }

    // Runs the window's Form_Unload, then destroys it. Nothing when not loaded.
    template <class T>
    void unload() {
        unload(std::type_index(typeid(T)));
    }
    void unload(std::type_index key);
    void unloadAll();  // in reverse order of loading

    AppState& app() { return app_; }

    // Run on every window once it is made and registered, before its Form_Load: the program
    // gives it here what it reaches of the other windows (see StationApp).
    std::function<void(Form&)> onMade;

private:
    AppState& app_;
    std::map<std::type_index, std::unique_ptr<Form>> forms_;
    std::vector<std::type_index> order_;
};

}  // namespace pcb::ui
