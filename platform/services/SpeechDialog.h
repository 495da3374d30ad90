#pragma once

// The speech-recognition dialog. No speech service is reachable here, so the
// dialog asks the rider to type what they would have said; "说完了" ends the
// recognition with that text as the one result, "取消" with no result. It
// calls its delegate back once, on the main run loop, with the result list
// (texts), and removes itself.
//
// Tests set the results of the next recognitions; the dialog then answers
// with them without showing. The service keys are part of the settings and
// are never logged or shown.

#include <deque>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Button.h"
#include "ui/Geometry.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/View.h"

namespace services {

class SpeechDialog;

class SpeechDialogDelegate {
public:
    virtual ~SpeechDialogDelegate() = default;
    virtual void onRecognitionEnded(SpeechDialog& dialog, const foundation::Value& results) = 0;
};

struct SpeechDialogSettings {
    enum class Theme { DarkRed, Blue };
    ui::Point origin{9, 128};
    Theme theme = Theme::DarkRed;
    std::string apiKey;
    std::string secretKey;
    bool languageUnderstanding = false;
    int language = 0;
    int recognitionProperty = 1;
    int resultShowMode = 1;  // 1: partial results shown while the rider speaks
    bool recordTones = true;
    bool tipAtStart = false;
    bool tipAfterSilence = false;
    bool helpButtonInSilence = false;
};

class SpeechDialog : public ui::View {
public:
    static constexpr double kWidth = 302;
    static constexpr double kHeight = 170;
    // The service's input-method property: results come as segments of candidates.
    static constexpr int kInputMethodProperty = 20000;

    SpeechDialog(SpeechDialogSettings settings, std::weak_ptr<SpeechDialogDelegate> delegate);

    const SpeechDialogSettings& settings() const { return settings_; }
    // Shows the dialog over the key window and starts recording (here: typing).
    void startWithParams();
    bool isRecognizing() const { return recognizing_; }
    std::shared_ptr<ui::TextField> field() const { return field_; }
    // The rider's two buttons.
    void finish();
    void cancel();

    // The recognition property the service reports now (the settings' one
    // unless a test set another).
    int currentRecognitionProperty() const;

    // ---- For tests
    // The next recognitions end with these result lists, one each, unshown.
    static void queueResults(const foundation::Value& results);
    static void setServiceRecognitionProperty(int property);  // 0: as the settings say
    // Dialogs started so far (each voice input makes a new one).
    static int startCount();
    static void reset();

private:
    void end(const foundation::Value& results);

    SpeechDialogSettings settings_;
    std::weak_ptr<SpeechDialogDelegate> delegate_;
    std::shared_ptr<ui::TextField> field_;
    bool recognizing_ = false;
    bool ended_ = false;
};

}  // namespace services
