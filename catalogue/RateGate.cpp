/*
 * Decides, from a title's "Share" value and two stored settings, whether a tapped title opens at
 * once, goes through the rate-the-app screen first, or opens nothing. openTitle then acts on that
 * decision. It gathers the inputs, calls decide, seeds the evaluation flag when needed, and pushes
 * one controller on the opener's navigation stack.
 */
#include "catalogue/RateGate.h"

#include "catalogue/RateApplicationController.h"
#include "playback/PlayViewController.h"
#include "shell/KVRBaseViewController.h"

#include "service/AppSettings.h"

#include "platform/ui/NavigationController.h"

RateGate::Outcome RateGate::decide(const OptionalText &share, const OptionalText &commentUrl,
                                   const OptionalText &isEvaluation)
{
    if (KVRBaseViewController::stringIsNullOrEmpty(share) || *share == QStringLiteral("0"))
        return Outcome::OpenTitle;
    if (*share != QStringLiteral("1"))
        return Outcome::Nothing;
    if (KVRBaseViewController::stringIsNullOrEmpty(commentUrl))
        return Outcome::OpenTitle;
    return isEvaluation.value_or(QStringLiteral("0")) == QStringLiteral("0") ? Outcome::RateFirst : Outcome::OpenTitle;
}

RateGate::Outcome RateGate::openTitle(platform::ViewController *opener, std::shared_ptr<KVRVideoInfoModel> model)
{
    const OptionalText share = model ? model->Share() : std::nullopt;
    const OptionalText commentUrl = AppSettings::text(SettingsKey::CommentUrl);
    OptionalText isEvaluation = AppSettings::text(SettingsKey::isEvaluation);
    const Outcome outcome = decide(share, commentUrl, isEvaluation);
    // Only an absent flag is written. decide already read the absent flag as "0", so storing "0"
    // keeps later taps consistent with this one.
    if (outcome == Outcome::RateFirst && !isEvaluation)
        AppSettings::setText(SettingsKey::isEvaluation, QStringLiteral("0"));

    platform::NavigationController *stack = opener ? opener->navigationController() : nullptr;
    // This branch always returns Nothing. With a stack it passes Nothing through, and without one
    // an open decision is reported as Nothing because nothing could be pushed.
    if (outcome == Outcome::Nothing || !stack)
        return stack ? outcome : Outcome::Nothing;
    if (outcome == Outcome::OpenTitle) {
        auto *page = new PlayViewController;
        page->setModel(std::move(model));
        stack->pushViewController(page, true);
        return outcome;
    }
    auto *rate = new RateApplicationController;
    rate->setClassController(opener);
    rate->setModel(std::move(model));
    stack->pushViewController(rate, true);
    return outcome;
}
