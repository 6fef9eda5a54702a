"""The connection to the throwaway cluster run.py starts, with PostGIS and arkusz."""

import os

import psycopg2
import pytest


def connect(database="arkusz"):
    return psycopg2.connect(
        host=os.environ["ARKUSZ_PG_HOST"], port=os.environ["ARKUSZ_PG_PORT"],
        user="postgres", dbname=database,
    )


@pytest.fixture(scope="session")
def database():
    """A database with the extensions, made once per run."""
    admin = connect("postgres")
    admin.autocommit = True
    with admin.cursor() as cursor:
        cursor.execute("DROP DATABASE IF EXISTS arkusz")
        cursor.execute("CREATE DATABASE arkusz")
    admin.close()
    connection = connect()
    connection.autocommit = True
    with connection.cursor() as cursor:
        cursor.execute("CREATE EXTENSION postgis")
        cursor.execute("CREATE EXTENSION arkusz")
    connection.close()
    return "arkusz"


@pytest.fixture
def db(database):
    """A connection in autocommit mode; closed after the test."""
    connection = connect(database)
    connection.autocommit = True
    yield connection
    connection.close()


@pytest.fixture
def sql(db):
    """Runs one query, returns every row."""

    def run(query, parameters=None):
        with db.cursor() as cursor:
            cursor.execute(query, parameters)
            return cursor.fetchall()

    return run
