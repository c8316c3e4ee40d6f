#include "FakePlayerViewController.h"

#include "OsLabel.h"

std::shared_ptr<FakePlayerViewController> FakePlayerViewController::init()
{
    return std::shared_ptr<FakePlayerViewController>(new FakePlayerViewController);
}

void FakePlayerViewController::loadView()
{
    setView(OsLabel::create("Fake Player"));
}
