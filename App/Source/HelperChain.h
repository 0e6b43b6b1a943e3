#pragma once

#include "App/Source/HelperChainFailure.h"
#include "App/Source/HelperInstallation.h"
#include "Platform/Bundle/Bundle.h"

#include <functional>
#include <string>

class XPCConnection;

// The helper chain that application start-up and the classic home screen both
// run: installed? connect and check the version (reinstalling an older
// helper, or one that never greets), or install; then send the program paths.
class HelperChain {
public:
    using Failed = std::function<void(HelperChainFailure)>;

    // `bundle` holds the programs whose paths the helper gets; `installation`
    // says where the helper job lives and how it is installed.
    HelperChain(const Bundle& bundle, HelperInstallation installation);

    // The chain of the application's own: set once at launch, none in a
    // process that runs no helper chain.
    static HelperChain* sharedChain();
    static void setSharedChain(HelperChain* chain);

    // `pathesSet` runs once the helper has taken the paths; `failed` once when
    // a step fails, after the step's log line.
    void run(std::function<void()> pathesSet, Failed failed);

    bool isServiceInstalled(const std::string& label) const;
    bool installAndConnect(XPCConnection& connection);
    bool blessHelperWithLabel(const std::string& label, std::string& error);
    void checkVersionWithCompletion(std::function<void()> completion, Failed failed);
    void setPathesWithCompletion(std::function<void()> completion, Failed failed);
    // Why administrator rights could not be had at the last installation, for
    // the user; empty when they were not the obstacle.
    const std::string& authorizationProblem() const { return authorizationProblem_; }

private:
    // Whether the installed helper is a copy of the packaged one.
    bool installedHelperIsPackaged() const;
    // Installs the packaged helper over the installed one, then goes on.
    void replaceHelper(const std::function<void()>& completion, const Failed& failed);

    const Bundle& bundle_;
    HelperInstallation installation_;
    std::string authorizationProblem_;
};
